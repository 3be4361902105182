/*
 * Checks the audio properties read from generated files that differ only in their tracks. Small
 * builders nest into each other, from the sample entry through stsd and trak up to a whole file,
 * and a single table drives the test. Each case pairs a set of tracks with the expected values,
 * and fields that cannot be read are expected to be 0.
 */
#include "mireth/mp4/mp4file.h"
#include "mireth/mp4/mp4properties.h"
#include "mp4/mp4builders.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace MP4Test;

namespace {

ByteVector u16(int v) { return ByteVector::fromShort(static_cast<short>(v), true); }

ByteVector hdlr(const char *type) { return atom("hdlr", zeros(8) + ByteVector(type) + zeros(12)); }

ByteVector mdhd0(unsigned timeScale, unsigned duration)
{
  return atom("mdhd", zeros(12) + u32(timeScale) + u32(duration) + zeros(4));
}

// Version 1 stores both dates in 8 bytes each, so 16 bytes are skipped instead of 8, and the
// duration has 64 bits.
ByteVector mdhd1(unsigned timeScale, unsigned long long duration)
{
  return atom("mdhd", ByteVector(1, '\1') + zeros(3) + zeros(16) + u32(timeScale) + u64(duration) + zeros(4));
}

// The part of an audio sample entry before its children: channels, sample size and the
// integer part of the sample rate.
ByteVector audioEntry(int channels, int bits, unsigned rate)
{
  // The rate is a 16.16 fixed-point number, so it has to stay below 65536 to fit.
  return zeros(6) + u16(1) + zeros(8) + u16(channels) + u16(bits) + zeros(4) + u32(rate << 16);
}

// esds with the decoder configuration's average bit rate; `extended` writes the
// descriptor lengths in the 4-byte form.
ByteVector esds(unsigned averageBitrate, bool extended)
{
  // Both forms encode 32: each byte carries 7 bits, and a set top bit means that another byte
  // follows.
  const ByteVector len = extended ? ByteVector("\x80\x80\x80\x20", 4) : ByteVector(1, '\x20');
  // The maximum bit rate comes just before the average and is written twice as high, so reading
  // the wrong field shows up in the result.
  return atom("esds", u32(0) + ByteVector(1, '\3') + len + zeros(3) + ByteVector(1, '\4') + len +
                          ByteVector("\x40\x15", 2) + zeros(3) + u32(averageBitrate * 2) + u32(averageBitrate) +
                          zeros(8));
}

// Without extra bytes the stsd around this entry is 88 bytes long: 16 of its own, 8 for the entry
// header, 28 of audio fields and 36 for the inner alac atom.
ByteVector alacEntry(unsigned bitrate, unsigned extraBytes = 0)
{
  const ByteVector config = u32(4096) + ByteVector(1, '\0') + ByteVector(1, '\x18') + ByteVector("\x28\x0a\x0e", 3) +
                            ByteVector(1, '\6') + u16(255) + u32(0) + u32(bitrate) + u32(48000);
  return atom("alac", audioEntry(6, 24, 48000) + atom("alac", u32(0) + config) + zeros(extraBytes));
}

ByteVector stsd(const ByteVector &entries, unsigned count = 1)
{
  return atom("stsd", u32(0) + u32(count) + entries);
}

ByteVector trak(const char *handler, const ByteVector &mdhd, const ByteVector &stsdAtom)
{
  return atom("trak", atom("mdia", mdhd + hdlr(handler) + atom("minf", atom("stbl", stsdAtom))));
}

MP4::Properties *open(Opened &f)
{
  EXPECT_TRUE(f.file.isValid());
  return f.file.audioProperties();
}

// The mdat atom is 1008 bytes with its header, the size from which missing bit rates are worked
// out.
ByteVector fileWith(const ByteVector &traks, unsigned mdatPayload = 1000)
{
  return atom("ftyp", ByteVector("M4A ")) + atom("moov", atom("mvhd", zeros(100)) + traks) +
         atom("mdat", zeros(mdatPayload));
}

} // namespace

TEST(MP4Properties, ReadsTrackAndSampleDescription)
{
  const ByteVector aac = stsd(atom("mp4a", audioEntry(2, 16, 44100) + esds(128000, false)));
  struct Case {
    const char *what;
    ByteVector traks;
    MP4::Properties::Codec codec;
    int lengthMs, bitrate, sampleRate, channels, bits;
    bool encrypted;
  };
  // Bit rates are rounded to whole kbit/s: 128500 gives 129, and 1008 * 8 / 1000 ms gives 8.
  // Lengths are duration over time scale, so 441000 / 44100 is 10000 ms. An encrypted entry keeps
  // its length but no codec or format, while a short mdhd ends the reading before anything is set.
  const Case cases[] = {
    {"AAC, short descriptor lengths", trak("soun", mdhd0(1000, 2000), aac),
     MP4::Properties::AAC, 2000, 128, 44100, 2, 16, false},
    {"AAC, 4-byte descriptor lengths, 128500 bit/s rounds up",
     trak("soun", mdhd0(1000, 2000), stsd(atom("mp4a", audioEntry(1, 16, 22050) + esds(128500, true)))),
     MP4::Properties::AAC, 2000, 129, 22050, 1, 16, false},
    {"AAC without average bit rate: from the media data size",
     trak("soun", mdhd0(1000, 2000), stsd(atom("mp4a", audioEntry(2, 16, 44100) + esds(0, false)))),
     MP4::Properties::AAC, 2000, 4, 44100, 2, 16, false},   // 1008 bytes * 8 / 2000 ms
    {"a video track first is skipped", trak("vide", mdhd0(90000, 1), stsd(atom("avc1"))) +
                                           trak("soun", mdhd1(44100, 441000), aac),
     MP4::Properties::AAC, 10000, 128, 44100, 2, 16, false},
    {"ALAC", trak("soun", mdhd0(48000, 48000), stsd(alacEntry(1500000))),
     MP4::Properties::ALAC, 1000, 1500, 48000, 6, 24, false},
    {"ALAC without bit rate: from the media data size", trak("soun", mdhd0(48000, 48000), stsd(alacEntry(0))),
     MP4::Properties::ALAC, 1000, 8, 48000, 6, 24, false},
    {"ALAC description of 89 bytes", trak("soun", mdhd0(48000, 48000), stsd(alacEntry(1500000, 1))),
     MP4::Properties::Unknown, 1000, 0, 0, 0, 0, false},
    {"encrypted entry", trak("soun", mdhd0(1000, 500), stsd(atom("drms", audioEntry(2, 16, 44100)))),
     MP4::Properties::Unknown, 500, 0, 0, 0, 0, true},
    {"short mdhd", trak("soun", atom("mdhd", zeros(8)), aac), MP4::Properties::Unknown, 0, 0, 0, 0, 0, false},
    {"a track without handler ends the search", atom("trak") + trak("soun", mdhd0(1000, 2000), aac),
     MP4::Properties::Unknown, 0, 0, 0, 0, 0, false},
  };
  // All fields are compared in each case, so a value wrongly filled in for an unreadable track is
  // noticed too.
  for(const Case &c : cases) {
    Opened f(fileWith(c.traks));
    const MP4::Properties *p = open(f);
    ASSERT_TRUE(p) << c.what;
    EXPECT_EQ(p->codec(), c.codec) << c.what;
    EXPECT_EQ(p->lengthInMilliseconds(), c.lengthMs) << c.what;
    EXPECT_EQ(p->bitrate(), c.bitrate) << c.what;
    EXPECT_EQ(p->sampleRate(), c.sampleRate) << c.what;
    EXPECT_EQ(p->channels(), c.channels) << c.what;
    EXPECT_EQ(p->bitsPerSample(), c.bits) << c.what;
    EXPECT_EQ(p->isEncrypted(), c.encrypted) << c.what;
  }
}
