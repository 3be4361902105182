#ifndef MIRETH_TESTS_MP4_MP4BUILDERS_H
#define MIRETH_TESTS_MP4_MP4BUILDERS_H

// Builders for MP4 structures in tests: atoms with computed sizes, item atoms, and a
// small but complete audio file (one AAC track whose chunk offsets point into "mdat")
// whose layout a test can vary.

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/file.h"
#include "mireth/mp4/mp4atoms.h"
#include "mireth/mp4/mp4file.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/propertymap.h"

#include <string>
#include <vector>

namespace MP4Test {

using Mireth::ByteVector;

inline ByteVector u32(unsigned long v) { return ByteVector::fromUInt(static_cast<unsigned>(v), true); }
inline ByteVector u64(unsigned long long v) { return ByteVector::fromLongLong(static_cast<long long>(v), true); }
inline ByteVector zeros(unsigned n) { return ByteVector(n, '\0'); }

// size, name, payload
inline ByteVector atom(const ByteVector &name, const ByteVector &payload = ByteVector())
{
  return u32(payload.size() + 8) + name + payload;
}

// size field 1, name, 64-bit size, payload
inline ByteVector atom64(const ByteVector &name, const ByteVector &payload = ByteVector())
{
  return u32(1) + name + u64(payload.size() + 16) + payload;
}

// A "data" sub-atom: type, locale 0, value.
inline ByteVector data(unsigned type, const ByteVector &value)
{
  return atom("data", u32(type) + u32(0) + value);
}

inline ByteVector freeform(const char *mean, const char *name, const ByteVector &dataAtoms)
{
  return atom("----", atom("mean", u32(0) + ByteVector(mean)) + atom("name", u32(0) + ByteVector(name)) +
                          dataAtoms);
}

inline ByteVector metaAtom(const ByteVector &ilstPayload, const ByteVector &after = ByteVector(),
                           const ByteVector &before = ByteVector())
{
  const ByteVector hdlr = atom("hdlr", zeros(8) + ByteVector("mdirappl") + zeros(9));
  return atom("meta", zeros(4) + hdlr + before + atom("ilst", ilstPayload) + after);
}

// Options for a whole file.
struct Layout {
  bool moovFirst = true;        // moov before mdat (chunk offsets move on a size change)
  bool withUdta = true;         // udta / meta / ilst present
  bool moov64 = false;          // moov with a 64-bit size field
  bool moovToEnd = false;       // moov size field 0 (needs moovFirst false)
  ByteVector ilst;              // payload of ilst
  ByteVector metaHead;          // atoms between hdlr and ilst inside meta
  ByteVector metaTail;          // atoms after ilst inside meta (e.g. a "free")
  unsigned chunks = 3;          // stco entries
  bool co64 = false;            // 64-bit chunk offset table instead of stco
  ByteVector stcoOverride;      // replaces the chunk offset atom when not empty
  ByteVector moovTail;          // atoms appended inside moov
  ByteVector trailer;           // top-level atoms after everything
};

inline ByteVector soundTrack(const ByteVector &chunkTable)
{
  const ByteVector hdlr = atom("hdlr", zeros(8) + ByteVector("soun") + zeros(13));
  // mdhd version 0: time scale 1000, duration 2500
  const ByteVector mdhd = atom("mdhd", zeros(12) + u32(1000) + u32(2500) + zeros(4));
  // stsd with one mp4a entry: 2 channels, 16 bits, 44100 Hz, no esds
  const ByteVector mp4a = atom("mp4a", zeros(6) + ByteVector::fromShort(1, true) + zeros(8) +
                                          ByteVector::fromShort(2, true) + ByteVector::fromShort(16, true) +
                                          zeros(4) + u32(44100u << 16));
  const ByteVector stsd = atom("stsd", u32(0) + u32(1) + mp4a);
  const ByteVector stbl = atom("stbl", stsd + chunkTable);
  return atom("trak", atom("mdia", mdhd + hdlr + atom("minf", stbl)));
}

// The chunk offsets that the built file's table holds, and the audio bytes.
struct Built {
  ByteVector bytes;
  std::vector<unsigned long long> chunkOffsets;
};

inline ByteVector mdatPayload()
{
  ByteVector payload;
  for(int i = 0; i < 300; ++i)
    payload.append(static_cast<char>(i * 7 + 3));
  return payload;
}

inline Built buildFile(const Layout &l)
{
  const ByteVector ftyp = atom("ftyp", ByteVector("M4A ") + u32(0) + ByteVector("M4A mp42isom"));
  const ByteVector mdat = atom("mdat", mdatPayload());

  auto table = [&](unsigned long long base) {
    if(!l.stcoOverride.isEmpty())
      return l.stcoOverride;
    ByteVector entries;
    for(unsigned i = 0; i < l.chunks; ++i)
      entries.append(l.co64 ? u64(base + 100 * i) : u32(base + 100 * i));
    return atom(l.co64 ? "co64" : "stco", u32(0) + u32(l.chunks) + entries);
  };
  auto moovFor = [&](unsigned long long base) {
    ByteVector payload = atom("mvhd", zeros(100)) + soundTrack(table(base));
    if(l.withUdta)
      payload.append(atom("udta", metaAtom(l.ilst, l.metaTail, l.metaHead)));
    payload.append(l.moovTail);
    if(l.moov64)
      return atom64("moov", payload);
    ByteVector moov = atom("moov", payload);
    if(l.moovToEnd)
      moov = u32(0) + moov.mid(4);
    return moov;
  };

  Built b;
  if(l.moovFirst) {
    const unsigned long long base = ftyp.size() + moovFor(0).size() + 8;
    b.bytes = ftyp + moovFor(base) + mdat;
    for(unsigned i = 0; i < l.chunks; ++i)
      b.chunkOffsets.push_back(base + 100 * i);
  }
  else {
    const unsigned long long base = ftyp.size() + 8;
    b.bytes = ftyp + mdat + moovFor(base);
    for(unsigned i = 0; i < l.chunks; ++i)
      b.chunkOffsets.push_back(base + 100 * i);
  }
  b.bytes.append(l.trailer);
  return b;
}

// A property map as "KEY=v1|v2;...", then "unsupported=a|b" when there are such.
inline std::string show(const Mireth::PropertyMap &map)
{
  std::string out;
  for(Mireth::PropertyMap::ConstIterator it = map.begin(); it != map.end(); ++it)
    out += it->first.to8Bit(true) + "=" + it->second.toString("|").to8Bit(true) + ";";
  if(!map.unsupportedData().isEmpty())
    out += "unsupported=" + map.unsupportedData().toString("|").to8Bit(true);
  return out;
}

// A File that parses nothing, for reading atom trees directly.
class RawFile : public Mireth::File
{
public:
  explicit RawFile(Mireth::IOStream *stream) : Mireth::File(stream) {}
  Mireth::Tag *tag() const override { return nullptr; }
  Mireth::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// An MP4::File over an in-memory copy of `bytes`.
struct Opened {
  explicit Opened(const ByteVector &bytes, bool readProperties = true) :
    stream(bytes), file(&stream, readProperties) {}
  ByteVector bytes() { return *stream.data(); }

  Mireth::ByteVectorStream stream;
  Mireth::MP4::File file;
};

// What the audio of a file looks like to a player: the payload of every top-level
// "mdat", the bytes that each chunk offset points at (to the end of its "mdat"), and
// for each movie fragment the distance from its "moof" to its base data offset.
struct AudioView {
  std::vector<ByteVector> mdatPayloads;
  std::vector<ByteVector> chunks;
  std::vector<long long> fragmentBases;
  bool chunksInsideMdat = true;
  unsigned randomAccessEntries = 0;    // "tfra" entries, each checked to point at a "moof"
  bool randomAccessAtMoof = true;
};

inline AudioView audioView(const ByteVector &bytes)
{
  Mireth::ByteVectorStream stream(bytes);
  RawFile file(&stream);
  Mireth::MP4::Atoms atoms(&file);
  AudioView view;
  std::vector<std::pair<unsigned long long, unsigned long long>> mdats;
  for(const Mireth::MP4::Atom *a : atoms.atoms) {
    if(a->name == "mdat") {
      view.mdatPayloads.push_back(bytes.mid(static_cast<unsigned>(a->offset + 8),
                                            static_cast<unsigned>(a->length - 8)));
      mdats.emplace_back(a->offset + 8, a->offset + a->length);
    }
  }
  auto chunkAt = [&](unsigned long long offset) {
    for(const auto &m : mdats) {
      if(offset >= m.first && offset < m.second)
        return bytes.mid(static_cast<unsigned>(offset), static_cast<unsigned>(m.second - offset));
    }
    view.chunksInsideMdat = false;
    return ByteVector();
  };
  if(Mireth::MP4::Atom *moov = atoms.find("moov")) {
    for(const char *name : {"stco", "co64"}) {
      const int width = name[1] == 't' ? 4 : 8;
      for(const Mireth::MP4::Atom *t : moov->findall(name, true)) {
        const unsigned count = bytes.toUInt(static_cast<unsigned>(t->offset + 12), true);
        for(unsigned i = 0; i < count && 16 + width * (i + 1) <= t->length; ++i) {
          const unsigned at = static_cast<unsigned>(t->offset + 16 + width * i);
          view.chunks.push_back(chunkAt(width == 4 ? bytes.toUInt(at, true)
                                                   : static_cast<unsigned long long>(bytes.toLongLong(at, true))));
        }
      }
    }
  }
  for(Mireth::MP4::Atom *moof : atoms.atoms) {
    if(moof->name != "moof")
      continue;
    for(const Mireth::MP4::Atom *tfhd : moof->findall("tfhd", true))
      view.fragmentBases.push_back(bytes.toLongLong(static_cast<unsigned>(tfhd->offset + 16), true) - moof->offset);
  }
  for(const Mireth::MP4::Atom *mfra : atoms.atoms) {
    if(mfra->name != "mfra")
      continue;
    // tfra: version, flags, track, widths, count, entries (time, moof offset, numbers)
    for(unsigned pos = static_cast<unsigned>(mfra->offset + 8); pos + 24 <= mfra->offset + mfra->length;) {
      const unsigned length = bytes.toUInt(pos, true);
      if(length < 8)
        break;
      if(bytes.mid(pos + 4, 4) == "tfra") {
        const bool wide = bytes.at(pos + 8) == 1;
        const unsigned widths = bytes.toUInt(pos + 16, true);
        const unsigned entry = (wide ? 16 : 8) + ((widths >> 4) & 3) + ((widths >> 2) & 3) + (widths & 3) + 3;
        const unsigned count = bytes.toUInt(pos + 20, true);
        for(unsigned i = 0; i < count; ++i) {
          const unsigned at = pos + 24 + i * entry + (wide ? 8 : 4);
          const unsigned long long moof = wide ? static_cast<unsigned long long>(bytes.toLongLong(at, true))
                                               : bytes.toUInt(at, true);
          ++view.randomAccessEntries;
          if(bytes.mid(static_cast<unsigned>(moof + 4), 4) != "moof")
            view.randomAccessAtMoof = false;
        }
      }
      pos += length;
    }
  }
  return view;
}

inline bool operator==(const AudioView &a, const AudioView &b)
{
  return a.mdatPayloads == b.mdatPayloads && a.chunks == b.chunks &&
         a.fragmentBases == b.fragmentBases && a.chunksInsideMdat && b.chunksInsideMdat &&
         a.randomAccessEntries == b.randomAccessEntries && a.randomAccessAtMoof && b.randomAccessAtMoof;
}

} // namespace MP4Test

#endif
