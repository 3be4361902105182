/*
 * Checks that a GEOB frame keeps its MIME type, file name, description and object through reading
 * and writing in each text encoding, and that data which ends too early leaves it as it was.
 */
#include "mireth/id3/v2/frames/generalencapsulatedobjectframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::GeneralEncapsulatedObjectFrame;

TEST(GeneralEncapsulatedObjectFrame, RoundTripsInEveryEncoding)
{
  const String name("\xce\xa9.txt", String::UTF8);
  const ByteVector object = bytes(raw("\0\x01\x02"));
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BigEndian, Text::UTF16BE,
                 Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    // Latin-1 has no omega, so that encoding gets a plain ASCII name.
    const String fileName = t == Text::Latin1 ? String("a.txt") : name;
    const ByteVector fields = ByteVector(1, encodingByte(t)) + bytes(raw("text/plain\0")) +
                              terminated(fileName, t) + terminated("notes", t) + object;
    const GeneralEncapsulatedObjectFrame f(frame("GEOB", fields));
    EXPECT_EQ(String("text/plain"), f.mimeType());
    EXPECT_EQ(fileName, f.fileName());
    EXPECT_EQ(String("notes"), f.description());
    EXPECT_EQ(object, f.object());
    EXPECT_EQ("[text/plain] " + fileName + " \"notes\"", f.toString());
    // Both marked UTF-16 orders share encoding byte 1, which does not record the order read, so
    // big-endian input is not compared byte for byte.
    if(t != Text::UTF16BigEndian) {
      EXPECT_EQ(frame("GEOB", fields), f.render());
    }
  }
}

TEST(GeneralEncapsulatedObjectFrame, ShortDataChangesNothing)
{
  GeneralEncapsulatedObjectFrame f;
  f.setMimeType("text/plain");
  // An encoding byte, "a" and its zero byte: a MIME type could be read, but nothing follows it, so
  // not even that is taken over.
  f.setData(frame("GEOB", bytes(raw("\0a\0"))));
  EXPECT_EQ(String("text/plain"), f.mimeType());
  EXPECT_EQ(String("[text/plain]"), f.toString());
}
