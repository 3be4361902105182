// Reading and writing ID3v2 tags held in memory: a typical tag of 20 text frames,
// a comment and a 100 KiB picture; and a tag of 2000 text frames. Each is read (tag
// header and all frames), turned into properties, and rendered as 2.4 and as 2.3.
//
//   bench_id3v2_bench [Google Benchmark flags]

#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/file.h"
#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2tag.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Mireth;

namespace {

// A File over bytes in memory, with no tag of its own.
class MemoryFile : public File
{
public:
  // The base class gets the caller's raw stream pointer, so callers declare the stream first; it
  // is then destroyed after the file.
  explicit MemoryFile(ByteVectorStream *stream) :
    File(stream)
  {
  }
  Mireth::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// Builds the tag frame by frame and returns its rendered bytes with filler behind them. A
// pictureSize of 0 leaves the picture frame out.
ByteVector makeTag(int textFrames, unsigned pictureSize)
{
  ID3v2::Tag tag;
  for(int i = 0; i < textFrames; ++i) {
    // Only the first frame is TIT2. With textFrames = 20, the other 19 are TXXX.
    auto *frame = new ID3v2::TextIdentificationFrame(i == 0 ? "TIT2" : "TXXX", String::UTF8);
    // The escapes are the UTF-8 bytes of two non-ASCII letters, so the text needs real decoding.
    // The number makes each value different, as in "value 0" and "value 1".
    frame->setText(String("value " + std::to_string(i) + " \xc3\xa4\xc3\xb6", String::UTF8));
    tag.addFrame(frame);
  }
  tag.setComment("A comment");
  tag.setYear(2004);
  if(pictureSize > 0) {
    auto *picture = new ID3v2::AttachedPictureFrame();
    picture->setMimeType("image/jpeg");
    // The picture is a run of one byte, not a real JPEG; only its size counts here.
    picture->setPicture(ByteVector(pictureSize, 'p'));
    tag.addFrame(picture);
  }
  // 64 << 10 puts 65536 bytes of 'a' behind the tag, so the stream does not end where the tag
  // does.
  return tag.render() + ByteVector(64 << 10, 'a');
}

const ByteVector &typicalTag()
{
  // Built once, on the first call, and shared by the benchmarks that use it. 100 << 10 is 102400
  // bytes of picture.
  static const ByteVector bytes = makeTag(20, 100 << 10);
  return bytes;
}

const ByteVector &largeTag()
{
  static const ByteVector bytes = makeTag(2000, 0);
  return bytes;
}

void readTag(benchmark::State &state, const ByteVector &bytes)
{
  for(auto _ : state) {
    // Stream, file and tag are made anew in each iteration, so their construction and destruction
    // are part of the measured time.
    ByteVectorStream stream(bytes);
    MemoryFile file(&stream);
    ID3v2::Tag tag(&file, 0, ID3v2::FrameFactory::instance());
    benchmark::DoNotOptimize(tag.frameList().size());
  }
}

void readProperties(benchmark::State &state, const ByteVector &bytes)
{
  ByteVectorStream stream(bytes);
  MemoryFile file(&stream);
  // The tag is parsed once, before the loop, so that only properties() is timed.
  ID3v2::Tag tag(&file, 0, ID3v2::FrameFactory::instance());
  for(auto _ : state)
    benchmark::DoNotOptimize(tag.properties().size());
}

void renderTag(benchmark::State &state, const ByteVector &bytes, ID3v2::Version version)
{
  ByteVectorStream stream(bytes);
  MemoryFile file(&stream);
  // Parsed outside the loop, so the time is that of render() alone, for whichever version was
  // passed.
  ID3v2::Tag tag(&file, 0, ID3v2::FrameFactory::instance());
  for(auto _ : state)
    benchmark::DoNotOptimize(tag.render(version).size());
}

// The argument is evaluated before readTag() starts its loop, so building the bytes on first use
// is not timed.
void BM_ReadTypicalTag(benchmark::State &state) { readTag(state, typicalTag()); }
void BM_ReadLargeTag(benchmark::State &state) { readTag(state, largeTag()); }
void BM_PropertiesTypicalTag(benchmark::State &state) { readProperties(state, typicalTag()); }
void BM_PropertiesLargeTag(benchmark::State &state) { readProperties(state, largeTag()); }
void BM_RenderTypicalTag24(benchmark::State &state) { renderTag(state, typicalTag(), ID3v2::v4); }
void BM_RenderTypicalTag23(benchmark::State &state) { renderTag(state, typicalTag(), ID3v2::v3); }
void BM_RenderLargeTag24(benchmark::State &state) { renderTag(state, largeTag(), ID3v2::v4); }
void BM_RenderLargeTag23(benchmark::State &state) { renderTag(state, largeTag(), ID3v2::v3); }

} // namespace

BENCHMARK(BM_ReadTypicalTag);
BENCHMARK(BM_ReadLargeTag);
BENCHMARK(BM_PropertiesTypicalTag);
BENCHMARK(BM_PropertiesLargeTag);
BENCHMARK(BM_RenderTypicalTag24);
BENCHMARK(BM_RenderTypicalTag23);
BENCHMARK(BM_RenderLargeTag24);
BENCHMARK(BM_RenderLargeTag23);

BENCHMARK_MAIN();
