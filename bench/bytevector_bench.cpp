// Throughput of the ByteVector operations that format parsers run over large buffers:
// pattern search and the CRC-32 of Ogg pages.

#include "mireth/toolkit/bytevector.h"

#include <benchmark/benchmark.h>

#include <random>

using Mireth::ByteVector;

namespace {

ByteVector randomBuffer(unsigned size)
{
  std::mt19937 random(42);
  ByteVector v(size, '\0');
  char *data = v.data();
  for(unsigned i = 0; i < size; ++i)
    data[i] = static_cast<char>(random() & 0xFF);
  return v;
}

const ByteVector &searchBuffer()
{
  // 4 MiB of random bytes ending in the pattern, so every search scans the whole buffer
  // past many false hits of its first byte.
  static const ByteVector buffer = [] {
    ByteVector v = randomBuffer(4 << 20);
    v.resize(v.size() - 4);
    v.append(ByteVector("OggS"));
    return v;
  }();
  return buffer;
}

void BM_Find(benchmark::State &state)
{
  const ByteVector &buffer = searchBuffer();
  const ByteVector pattern("OggS");
  const int align = static_cast<int>(state.range(0));
  for(auto _ : state)
    benchmark::DoNotOptimize(buffer.find(pattern, 0, align));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * buffer.size());
}
BENCHMARK(BM_Find)->Arg(1)->Arg(4);

void BM_Rfind(benchmark::State &state)
{
  const ByteVector &buffer = searchBuffer();
  // The pattern at the start: the backward search runs over the whole buffer.
  const ByteVector pattern = buffer.mid(0, 4);
  for(auto _ : state)
    benchmark::DoNotOptimize(buffer.rfind(pattern, 0, 1));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * buffer.size());
}
BENCHMARK(BM_Rfind);

void BM_Checksum(benchmark::State &state)
{
  const ByteVector buffer = randomBuffer(static_cast<unsigned>(state.range(0)));
  for(auto _ : state)
    benchmark::DoNotOptimize(buffer.checksum());
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * buffer.size());
}
// An Ogg page of typical size, and a large buffer.
BENCHMARK(BM_Checksum)->Arg(4096)->Arg(64 << 10)->Arg(4 << 20);

} // namespace

BENCHMARK_MAIN();
