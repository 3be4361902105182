// Cost of the String conversions that every tag read and write runs, on field-sized
// texts (a 32-character title) and on a long text (a 4 KiB comment or lyrics).

#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/string.h"

#include <benchmark/benchmark.h>

#include <string>

using Mireth::ByteVector;
using Mireth::PropertyMap;
using Mireth::String;
using Mireth::StringList;

namespace {

// length bytes of text: plain ASCII, or with accented letters, a CJK character and an
// emoji mixed in.
std::string sampleText(unsigned length, bool ascii)
{
  const std::string piece = ascii ? "The Quick Brown Fox " : "Caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 ";
  std::string text;
  while(text.size() < length)
    text += piece;
  // Cut only at a character boundary.
  size_t end = length;
  while(end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

ByteVector vectorOf(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

void BM_DecodeLatin1(benchmark::State &state)
{
  const ByteVector bytes = vectorOf(sampleText(static_cast<unsigned>(state.range(0)), true));
  for(auto _ : state)
    benchmark::DoNotOptimize(String(bytes, String::Latin1));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeLatin1)->Arg(32)->Arg(4096);

void BM_DecodeUTF8(benchmark::State &state)
{
  const bool ascii = state.range(1) != 0;
  const ByteVector bytes = vectorOf(sampleText(static_cast<unsigned>(state.range(0)), ascii));
  for(auto _ : state)
    benchmark::DoNotOptimize(String(bytes, String::UTF8));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeUTF8)->ArgNames({"bytes", "ascii"})->Args({32, 1})->Args({32, 0})
  ->Args({4096, 1})->Args({4096, 0});

void BM_DecodeUTF16(benchmark::State &state)
{
  const ByteVector bytes = String(sampleText(static_cast<unsigned>(state.range(0)), false),
                                  String::UTF8).data(String::UTF16);
  for(auto _ : state)
    benchmark::DoNotOptimize(String(bytes, String::UTF16));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeUTF16)->Arg(32)->Arg(4096);

void BM_EncodeUTF8(benchmark::State &state)
{
  const bool ascii = state.range(1) != 0;
  const String text(sampleText(static_cast<unsigned>(state.range(0)), ascii), String::UTF8);
  for(auto _ : state)
    benchmark::DoNotOptimize(text.data(String::UTF8));
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * text.size());
}
BENCHMARK(BM_EncodeUTF8)->ArgNames({"bytes", "ascii"})->Args({32, 1})->Args({32, 0})
  ->Args({4096, 1})->Args({4096, 0});

void BM_EncodeLatin1(benchmark::State &state)
{
  const String text(sampleText(static_cast<unsigned>(state.range(0)), true), String::Latin1);
  for(auto _ : state)
    benchmark::DoNotOptimize(text.data(String::Latin1));
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * text.size());
}
BENCHMARK(BM_EncodeLatin1)->Arg(32)->Arg(4096);

void BM_RejectInvalidUTF8(benchmark::State &state)
{
  // Latin-1 text labelled as UTF-8, as some taggers write it: the decoder gives up at the
  // first accented letter.
  const ByteVector bytes("Caf\xE9 du Monde, Caf\xE9 du Monde");
  for(auto _ : state)
    benchmark::DoNotOptimize(String(bytes, String::UTF8));
}
BENCHMARK(BM_RejectInvalidUTF8);

void BM_CopyAndCompare(benchmark::State &state)
{
  const String a(sampleText(32, true));
  const String b(sampleText(32, true));
  for(auto _ : state) {
    String copy = a;
    benchmark::DoNotOptimize(copy == b);
  }
}
BENCHMARK(BM_CopyAndCompare);

void BM_PropertyMapInsert(benchmark::State &state)
{
  // The keys a tag typically maps, in the case a Xiph comment may store them.
  const char *keys[] = {"title", "ARTIST", "Album", "date", "TRACKNUMBER", "genre",
                        "AlbumArtist", "DISCNUMBER", "comment", "musicbrainz_trackid"};
  const StringList value(String("value"));
  for(auto _ : state) {
    PropertyMap map;
    for(const char *key : keys)
      map.insert(key, value);
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * 10);
}
BENCHMARK(BM_PropertyMapInsert);

} // namespace

BENCHMARK_MAIN();
