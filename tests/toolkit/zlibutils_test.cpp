#include "mireth/toolkit/zlibutils.h"

#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace Mireth;

namespace {

// Compresses data with zlib; windowBits 15 gives the zlib format, -15 raw deflate and
// 31 a gzip member.
ByteVector deflateWith(const std::string &data, int windowBits = 15)
{
  z_stream z {};
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9,
                         Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return ByteVector(out.data(), static_cast<unsigned>(out.size()));
}

// Bytes that do not compress well, so that the stream is long enough to cut.
std::string noise(size_t size)
{
  std::string s(size, '\0');
  unsigned x = 12345;
  for(char &c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

ByteVector bytes(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

} // namespace

TEST(Zlib, IsAvailable)
{
  EXPECT_TRUE(zlib::isAvailable());
}

TEST(Zlib, InflatesWholeStreamsOfEverySize)
{
  // Sizes around the inflate windows and across several of them.
  for(size_t size : { size_t(1), size_t(1023), size_t(1024), size_t(1025), size_t(16384),
                      size_t(16385), size_t(100000) }) {
    SCOPED_TRACE(size);
    const std::string plain = noise(size);
    EXPECT_EQ(zlib::decompress(deflateWith(plain)), bytes(plain));
  }
}

TEST(Zlib, RejectsWhatIsNotAZlibStream)
{
  const std::string plain = "some text that is compressed some text that is compressed";
  const struct {
    const char *name;
    ByteVector data;
  } cases[] = {
    { "empty", ByteVector() },
    { "raw deflate", deflateWith(plain, -15) },
    { "gzip member", deflateWith(plain, 31) },
    { "plain text", ByteVector("not compressed at all") },
    { "bad checksum", [&] {
        ByteVector v = deflateWith(plain);
        v[v.size() - 1] = static_cast<char>(v[v.size() - 1] ^ 0x55);
        return v;
      }() },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(zlib::decompress(c.data).isEmpty());
  }
}

TEST(Zlib, TruncatedStreamGivesPrefixOrNothing)
{
  const std::string plain = noise(50000);
  const ByteVector full = deflateWith(plain);
  // Cutting only the Adler-32 trailer still gives everything.
  for(unsigned cut : { 1u, 4u, 100u, 10000u, full.size() - 3 }) {
    SCOPED_TRACE(cut);
    const ByteVector out = zlib::decompress(full.mid(0, full.size() - cut));
    EXPECT_LE(out.size(), plain.size());
    EXPECT_EQ(out, bytes(plain.substr(0, out.size())));
  }
}

TEST(Zlib, OutputIsCappedByTheGivenSize)
{
  const std::string plain = noise(5000);
  const ByteVector compressed = deflateWith(plain);
  const struct {
    unsigned maxSize;
    bool whole;
  } cases[] = {
    { 5000, true },      // exactly the inflated size
    { 1u << 20, true },  // a generous cap
    { 4999, false },     // a size that lies by one byte
    { 1024, false },
    { 0, false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.maxSize);
    const ByteVector out = zlib::decompress(compressed, c.maxSize);
    if(c.whole)
      EXPECT_EQ(out, bytes(plain));
    else
      EXPECT_TRUE(out.isEmpty());
  }
}

TEST(Zlib, BombIsRefused)
{
  // 16 MiB of zeros compress to about 16 KiB; a thousand bytes of that already
  // inflate far past the cap.
  const ByteVector bomb = deflateWith(std::string(16u << 20, '\0'));
  ASSERT_LT(bomb.size(), 100000u);
  EXPECT_TRUE(zlib::decompress(bomb, 1u << 20).isEmpty());
  EXPECT_TRUE(zlib::decompress(bomb.mid(0, 1000), 4096).isEmpty());
  EXPECT_EQ(zlib::decompress(bomb, 16u << 20).size(), 16u << 20);
}

TEST(Zlib, ReadsNothingBeyondItsInput)
{
  // A stream followed by other bytes inflates to the stream's content alone.
  const std::string plain = noise(3000);
  ByteVector data = deflateWith(plain);
  data.append(deflateWith("the next frame"));
  EXPECT_EQ(zlib::decompress(data), bytes(plain));
}
