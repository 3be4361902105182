// Opening and saving ASF files: the header of a file with 200 attributes and a 256 KiB
// picture in front of 8 MiB of media, read from memory; and a save that grows the
// header, which moves the media behind it.
//
//   bench_asf_bench [Google Benchmark flags]

#include "mireth/asf/asffile.h"
#include "mireth/framework/bytevectorstream.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Mireth;

namespace {

ByteVector makeFile()
{
  // Made with the library itself: a minimal header, then the attributes saved into it.
  ByteVector header("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
  ByteVector fileProperties("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
  fileProperties.append(ByteVector::fromLongLong(104, false));
  fileProperties.append(ByteVector(80, '\0'));
  ByteVector streamProperties("\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65", 16);
  streamProperties.append(ByteVector::fromLongLong(96, false));
  streamProperties.append(ByteVector(72, '\0'));
  header.append(ByteVector::fromLongLong(30 + 104 + 96, false));
  header.append(ByteVector::fromUInt(2, false));
  header.append(ByteVector("\x01\x02", 2));
  header.append(fileProperties);
  header.append(streamProperties);
  header.append(ByteVector(8 << 20, 'm'));

  ByteVectorStream stream(header);
  ASF::File file(&stream);
  for(int i = 0; i < 200; ++i)
    file.tag()->addAttribute(String("Name/" + std::to_string(i % 50), String::Latin1),
                             ASF::Attribute(String("value " + std::to_string(i), String::Latin1)));
  ASF::Picture picture;
  picture.setMimeType("image/jpeg");
  picture.setPicture(ByteVector(256 << 10, 'p'));
  file.tag()->addAttribute("WM/Picture", ASF::Attribute(picture));
  file.save();
  return *stream.data();
}

const ByteVector &testFile()
{
  static const ByteVector bytes = makeFile();
  return bytes;
}

void BM_AsfOpen(benchmark::State &state)
{
  const ByteVector &bytes = testFile();
  for(auto _ : state) {
    ByteVectorStream stream(bytes);
    ASF::File file(&stream);
    benchmark::DoNotOptimize(file.tag()->attributeListMap().size());
  }
}
BENCHMARK(BM_AsfOpen);

void BM_AsfSaveGrowingHeader(benchmark::State &state)
{
  const ByteVector &bytes = testFile();
  for(auto _ : state) {
    ByteVectorStream stream(bytes);
    ASF::File file(&stream);
    file.tag()->setComment(String(std::string(1000, 'c'), String::Latin1));
    benchmark::DoNotOptimize(file.save());
  }
}
BENCHMARK(BM_AsfSaveGrowingHeader);

} // namespace

BENCHMARK_MAIN();
