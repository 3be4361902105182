#ifndef MIRETH_TESTS_FRAMEWORK_TESTTAGS_H
#define MIRETH_TESTS_FRAMEWORK_TESTTAGS_H

// Small tags for the framework tests, which cannot use the tag formats.

#include "mireth/framework/tag.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

namespace MirethTest {

// The seven fields and nothing more; takes no part in TagUnion::properties().
class FieldTag : public Mireth::Tag
{
public:
  FieldTag() = default;
  explicit FieldTag(const Mireth::String &t, unsigned y = 0, unsigned n = 0) :
    m_title(t), m_year(y), m_track(n) {}

  Mireth::String title() const override { return m_title; }
  Mireth::String artist() const override { return m_artist; }
  Mireth::String album() const override { return m_album; }
  Mireth::String comment() const override { return m_comment; }
  Mireth::String genre() const override { return m_genre; }
  unsigned year() const override { return m_year; }
  unsigned track() const override { return m_track; }
  void setTitle(const Mireth::String &s) override { m_title = s; }
  void setArtist(const Mireth::String &s) override { m_artist = s; }
  void setAlbum(const Mireth::String &s) override { m_album = s; }
  void setComment(const Mireth::String &s) override { m_comment = s; }
  void setGenre(const Mireth::String &s) override { m_genre = s; }
  void setYear(unsigned y) override { m_year = y; }
  void setTrack(unsigned n) override { m_track = n; }

private:
  Mireth::String m_title, m_artist, m_album, m_comment, m_genre;
  unsigned m_year = 0;
  unsigned m_track = 0;
};

// Takes part in unions with the generic map, as ID3v1 and RIFF INFO tags do.
class GenericTag : public FieldTag
{
public:
  using FieldTag::FieldTag;

protected:
  bool unionProperties(Mireth::PropertyMap &map) const override
  {
    map = Mireth::Tag::properties();
    return true;
  }
};

// A tag with a mapping of its own, as ID3v2 and APE tags have: its map carries an extra
// key, and it records what it was asked to remove.
class RichTag : public FieldTag
{
public:
  using FieldTag::FieldTag;

  Mireth::PropertyMap properties() const
  {
    Mireth::PropertyMap map = Mireth::Tag::properties();
    map["RICH"].append("yes");
    return map;
  }
  Mireth::PropertyMap setProperties(const Mireth::PropertyMap &map)
  {
    lastSet = map;
    return Mireth::PropertyMap();
  }
  void removeUnsupportedProperties(const Mireth::StringList &list) { removed.append(list); }

  Mireth::PropertyMap lastSet;
  Mireth::StringList removed;

protected:
  bool unionProperties(Mireth::PropertyMap &map) const override
  {
    map = properties();
    return true;
  }
  void unionRemoveUnsupportedProperties(const Mireth::StringList &list) override
  {
    removeUnsupportedProperties(list);
  }
};

} // namespace MirethTest

#endif
