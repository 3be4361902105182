#include "mireth/id3/v2/id3v2framefactory.h"

#include "mireth/id3/v1/id3v1genres.h"
#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/attachedpictureframe_p.h"
#include "mireth/id3/v2/frames/attachedpictureframev22.h"
#include "mireth/id3/v2/frames/chapterframe.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/eventtimingcodesframe.h"
#include "mireth/id3/v2/frames/generalencapsulatedobjectframe.h"
#include "mireth/id3/v2/frames/ownershipframe.h"
#include "mireth/id3/v2/frames/podcastframe.h"
#include "mireth/id3/v2/frames/popularimeterframe.h"
#include "mireth/id3/v2/frames/privateframe.h"
#include "mireth/id3/v2/frames/relativevolumeframe.h"
#include "mireth/id3/v2/frames/synchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/tableofcontentsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/urllinkframe.h"
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/id3/v2/id3v2framestore_p.h"
#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/toolkit/zlibutils.h"

#include <algorithm>

namespace Mireth {
namespace ID3v2 {

namespace {

struct IDConversion
{
  unsigned long long from; // FrameRules::idCode() of the old ID
  const char *to;
};

using FrameRules::idCode;

// 2.2 frame IDs (three characters) and their 2.4 forms. "PIC" is not here: the 2.2
// picture frame has a layout of its own and is turned into APIC by its frame class.
const IDConversion v22Conversions[] = {
  { idCode("BUF"), "RBUF" }, { idCode("CNT"), "PCNT" }, { idCode("COM"), "COMM" },
  { idCode("CRA"), "AENC" }, { idCode("ETC"), "ETCO" }, { idCode("GEO"), "GEOB" },
  { idCode("IPL"), "TIPL" }, { idCode("MCI"), "MCDI" }, { idCode("MLL"), "MLLT" },
  { idCode("POP"), "POPM" }, { idCode("REV"), "RVRB" }, { idCode("SLT"), "SYLT" },
  { idCode("STC"), "SYTC" }, { idCode("TAL"), "TALB" }, { idCode("TBP"), "TBPM" },
  { idCode("TCM"), "TCOM" }, { idCode("TCO"), "TCON" }, { idCode("TCP"), "TCMP" },
  { idCode("TCR"), "TCOP" }, { idCode("TDY"), "TDLY" }, { idCode("TEN"), "TENC" },
  { idCode("TFT"), "TFLT" }, { idCode("TKE"), "TKEY" }, { idCode("TLA"), "TLAN" },
  { idCode("TLE"), "TLEN" }, { idCode("TMT"), "TMED" }, { idCode("TOA"), "TOPE" },
  { idCode("TOF"), "TOFN" }, { idCode("TOL"), "TOLY" }, { idCode("TOR"), "TDOR" },
  { idCode("TOT"), "TOAL" }, { idCode("TP1"), "TPE1" }, { idCode("TP2"), "TPE2" },
  { idCode("TP3"), "TPE3" }, { idCode("TP4"), "TPE4" }, { idCode("TPA"), "TPOS" },
  { idCode("TPB"), "TPUB" }, { idCode("TRC"), "TSRC" }, { idCode("TRD"), "TDRC" },
  { idCode("TRK"), "TRCK" }, { idCode("TS2"), "TSO2" }, { idCode("TSA"), "TSOA" },
  { idCode("TSC"), "TSOC" }, { idCode("TSP"), "TSOP" }, { idCode("TSS"), "TSSE" },
  { idCode("TST"), "TSOT" }, { idCode("TT1"), "TIT1" }, { idCode("TT2"), "TIT2" },
  { idCode("TT3"), "TIT3" }, { idCode("TXT"), "TEXT" }, { idCode("TXX"), "TXXX" },
  { idCode("TYE"), "TDRC" }, { idCode("UFI"), "UFID" }, { idCode("ULT"), "USLT" },
  { idCode("WAF"), "WOAF" }, { idCode("WAR"), "WOAR" }, { idCode("WAS"), "WOAS" },
  { idCode("WCM"), "WCOM" }, { idCode("WCP"), "WCOP" }, { idCode("WPB"), "WPUB" },
  { idCode("WXX"), "WXXX" }, { idCode("PCS"), "PCST" }, { idCode("TCT"), "TCAT" },
  { idCode("TDR"), "TDRL" }, { idCode("TDS"), "TDES" }, { idCode("TID"), "TGID" },
  { idCode("WFD"), "WFED" }, { idCode("MVN"), "MVNM" }, { idCode("MVI"), "MVIN" },
  { idCode("GP1"), "GRP1" },
};

static_assert(sizeof(v22Conversions) / sizeof(v22Conversions[0]) == 70,
              "70 frame IDs of 2.2 have a 2.4 form");

// 2.3 frame IDs that 2.4 renamed.
const IDConversion v23Conversions[] = {
  { idCode("TORY"), "TDOR" },
  { idCode("TYER"), "TDRC" },
  { idCode("IPLS"), "TIPL" },
};

// Frames that 2.4 has no form for. The date and time frames of 2.3 (TDAT, TIME, TRDA)
// are among them: rebuildAggregateFrames() reads them into TDRC.
const unsigned long long v22Dropped[] = {
  idCode("CRM"), idCode("EQU"), idCode("LNK"), idCode("RVA"),
  idCode("TIM"), idCode("TSI"), idCode("TDA"),
};
const unsigned long long v23Dropped[] = {
  idCode("EQUA"), idCode("RVAD"), idCode("TIME"), idCode("TRDA"), idCode("TSIZ"), idCode("TDAT"),
};

template <std::size_t size>
bool isListed(const unsigned long long (&codes)[size], unsigned long long id)
{
  return std::find(std::begin(codes), std::end(codes), id) != std::end(codes);
}

template <std::size_t size>
bool convert(const IDConversion (&table)[size], unsigned long long id, Frame::Header *header)
{
  for(const IDConversion &row : table) {
    if(row.from == id) {
      header->setFrameID(row.to);
      return true;
    }
  }
  return false;
}

bool isFrameID(const ByteVector &id)
{
  return std::all_of(id.begin(), id.end(), FrameRules::isFrameIDCharacter);
}

// The genre references of a TCON frame as 2.4 writes them: "(17)Rock" (a reference
// followed by its own name) becomes "Rock", "(17)" becomes "17", "(4)(17)Rock" the two
// values "4" and "Rock"; "(RX)" and "(CR)" (remix, cover) keep their code; other
// parenthesised text is dropped. "((" begins a text that starts with "(".
StringList normalisedGenres(const StringList &fields)
{
  StringList genres;
  for(String s : fields) {
    while(!s.isEmpty() && s.startsWith("(")) {
      if(s.startsWith("((")) {
        s = s.substr(1);
        break;
      }
      const int close = s.find(")", 1);
      if(close < 1)
        break;

      const String inner = s.substr(1, static_cast<unsigned>(close - 1));
      s = s.substr(static_cast<unsigned>(close + 1));

      bool isNumber = false;
      const int number = inner.toInt(&isNumber);
      if(isNumber && number >= 0 && number <= 255 && ID3v1::genre(number) != s)
        genres.append(inner);
      else if(inner == "RX" || inner == "CR")
        genres.append(inner);
    }
    if(!s.isEmpty())
      genres.append(s);
  }
  return genres;
}

// Whether normalisedGenres() changes the values: only a reference in parentheses or an
// empty value (which it drops) does. Most genres are plain names, kept as read.
bool needsGenreNormalisation(const StringList &fields)
{
  return std::any_of(fields.begin(), fields.end(),
                     [](const String &s) { return s.isEmpty() || s[0] == L'('; });
}

// The text of a frame kept as an UnknownFrame (TDAT, TIME): its encoding byte, then the
// text, without the zero bytes some writers end it with.
String unknownFrameText(const Frame *frame)
{
  const auto *unknown = dynamic_cast<const UnknownFrame *>(frame);
  if(!unknown || unknown->data().size() < 5)
    return String();

  const ByteVector data = unknown->data();
  const auto encoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  String text(data.mid(1), encoding);
  while(!text.isEmpty() && text[static_cast<int>(text.size()) - 1] == 0)
    text = text.substr(0, text.size() - 1);
  return text;
}

// Writers of IPLS spell the roles in either letter case ("producer", "PRODUCER").
bool isInvolvedPeopleRole(const String &role)
{
  const String upperRole = role.upper();
  const Map<String, String> &roles = TextIdentificationFrame::involvedPeopleMap();
  return std::any_of(roles.begin(), roles.end(),
                     [&](const auto &entry) { return entry.second == upperRole; });
}

} // namespace

class FrameFactory::FrameFactoryPrivate
{
public:
  String::Type defaultEncoding = String::Latin1;
  bool useDefaultEncoding = false;
};

FrameFactory FrameFactory::factory;

FrameFactory *FrameFactory::instance()
{
  return &factory;
}

FrameFactory::FrameFactory() :
  d(std::make_unique<FrameFactoryPrivate>())
{
}

FrameFactory::~FrameFactory() = default;

String::Type FrameFactory::defaultTextEncoding() const
{
  return d->defaultEncoding;
}

void FrameFactory::setDefaultTextEncoding(String::Type encoding)
{
  d->useDefaultEncoding = true;
  d->defaultEncoding = encoding;
}

Frame *FrameFactory::createFrame(const ByteVector &data, const Header *tagHeader) const
{
  return createFrame(data, tagHeader, 0);
}

Frame *FrameFactory::createFrame(const ByteVector &data, Header *tagHeader) const
{
  return createFrame(data, static_cast<const Header *>(tagHeader), 0);
}

Frame *FrameFactory::createFrame(const ByteVector &data, unsigned version) const
{
  Header tagHeader;
  tagHeader.setMajorVersion(version);
  return createFrame(data, &tagHeader, 0);
}

Frame *FrameFactory::createFrame(const ByteVector &data, bool synchSafeInts) const
{
  return createFrame(data, synchSafeInts ? 4u : 3u);
}

Frame *FrameFactory::createFrame(const ByteVector &data, const Header *tagHeader,
                                 unsigned nesting) const
{
  const unsigned version = tagHeader ? tagHeader->majorVersion() : 4;
  auto header = std::make_unique<Frame::Header>(data, version);

  // The frame ID must have the length of the version, and the frame must have content
  // (beyond a data length indicator) that lies within the data.
  if(FrameHeaderAccess::frameID(*header).size() != (version < 3 ? 3u : 4u))
    return nullptr;
  const unsigned frameSize = header->frameSize();
  if(header->dataLengthIndicator() ? frameSize <= 4 : frameSize == 0)
    return nullptr;
  if(frameSize > data.size())
    return nullptr;

  // Some writers put 2.2 frames into 2.3 tags, their three-character IDs padded with
  // a zero byte.
  if(version == 3 && FrameHeaderAccess::frameID(*header).at(3) == 0) {
    header->setFrameID(FrameHeaderAccess::frameID(*header).mid(0, 3));
    header->setVersion(2);
    updateFrame(header.get());
    header->setVersion(3);
  }

  if(!isFrameID(FrameHeaderAccess::frameID(*header)))
    return nullptr;

  // In 2.4 unsynchronisation is a property of each frame (the tag's flag says that all
  // frames have it); this frame's data is decoded, the frames after it are not needed.
  // Other frames are read from data as it is.
  ByteVector decoded;
  if(version >= 4 && (header->unsynchronisation() ||
                      (tagHeader && tagHeader->unsynchronisation()))) {
    const unsigned headerSize = Frame::Header::size(version);
    decoded = data.mid(0, headerSize) +
              SynchData::decode(data.mid(headerSize, header->frameSize()));
  }
  const ByteVector &frameData = decoded.isEmpty() ? data : decoded;

  // Frames that cannot be read are kept as they are.
  if(header->encryption() || (header->compression() && !zlib::isAvailable()))
    return new UnknownFrame(frameData, header.release());

  if(!updateFrame(header.get())) {
    header->setTagAlterPreservation(true);
    return new UnknownFrame(frameData, header.release());
  }

  // The ID as updateFrame() left it.
  const ByteVector &frameID = FrameHeaderAccess::frameID(*header);
  const unsigned long long id = idCode(frameID);
  const bool urlID = frameID.at(0) == 'W';

  if(id == idCode("CHAP") || id == idCode("CTOC")) {
    // The depth of chapter frames inside chapter frames is bounded; deeper ones are
    // kept as they are.
    if(nesting >= maxChapterNesting)
      return new UnknownFrame(frameData, header.release());
    if(id == idCode("CHAP"))
      return new ChapterFrame(tagHeader, frameData, header.release(), nesting + 1);
    return new TableOfContentsFrame(tagHeader, frameData, header.release(), nesting + 1);
  }

  // Frames that carry a text encoding get the default one when it has been set.
  const auto encoded = [this](auto *frame) -> Frame * {
    if(d->useDefaultEncoding)
      frame->setTextEncoding(d->defaultEncoding);
    return frame;
  };

  switch(id) {
  case idCode("TXXX"):
    return encoded(new UserTextIdentificationFrame(frameData, header.release()));
  case idCode("COMM"):
    return encoded(new CommentsFrame(frameData, header.release()));
  case idCode("APIC"):
    return encoded(new AttachedPictureFrame(frameData, header.release()));
  case idCode("PIC"):
    return encoded(new AttachedPictureFrameV22(frameData, header.release()));
  case idCode("RVA2"):
    return new RelativeVolumeFrame(frameData, header.release());
  case idCode("UFID"):
    return new UniqueFileIdentifierFrame(frameData, header.release());
  case idCode("GEOB"):
    return encoded(new GeneralEncapsulatedObjectFrame(frameData, header.release()));
  case idCode("WXXX"):
    return encoded(new UserUrlLinkFrame(frameData, header.release()));
  case idCode("USLT"):
    return encoded(new UnsynchronizedLyricsFrame(frameData, header.release()));
  case idCode("SYLT"):
    return encoded(new SynchronizedLyricsFrame(frameData, header.release()));
  case idCode("ETCO"):
    return new EventTimingCodesFrame(frameData, header.release());
  case idCode("POPM"):
    return new PopularimeterFrame(frameData, header.release());
  case idCode("PRIV"):
    return new PrivateFrame(frameData, header.release());
  case idCode("OWNE"):
    return encoded(new OwnershipFrame(frameData, header.release()));
  case idCode("PCST"):
    return new PodcastFrame(frameData, header.release());
  default:
    break;
  }

  // Text frames (TXXX is taken above), then URL frames (the text frame WFED and WXXX
  // are taken before them).
  if(FrameRules::isTextFrameID(id)) {
    auto *frame = new TextIdentificationFrame(frameData, header.release());
    if(id == idCode("TCON") && needsGenreNormalisation(frame->fieldList()))
      frame->setText(normalisedGenres(frame->fieldList()));
    return encoded(frame);
  }
  if(urlID)
    return new UrlLinkFrame(frameData, header.release());

  return new UnknownFrame(frameData, header.release());
}

// Defined here, beside createFrame(), whose APIC frames it makes.
bool FrameStore::addDeferredPicture(const FrameFactory *factory, const ByteVector &frameStart,
                                    unsigned version, File *file, long contentOffset)
{
  AttachedPictureFrame *frame = AttachedPictureFrameAccess::createDeferred(
    frameStart, new Frame::Header(frameStart, version), file, contentOffset);
  if(!frame)
    return false;
  // As createFrame() gives its APIC frames.
  if(factory->d->useDefaultEncoding)
    frame->setTextEncoding(factory->d->defaultEncoding);
  add(frame);
  return true;
}

bool FrameFactory::updateFrame(Frame::Header *header) const
{
  const unsigned long long id = FrameRules::idCode(FrameHeaderAccess::frameID(*header));

  switch(header->version()) {
  case 2:
    if(isListed(v22Dropped, id))
      return false;
    convert(v22Conversions, id, header);
    return true;
  case 3:
    if(isListed(v23Dropped, id))
      return false;
    convert(v23Conversions, id, header);
    return true;
  default:
    // An ID that some 2.4 writers misspelled.
    if(id == FrameRules::idCode("TRDC"))
      header->setFrameID("TDRC");
    return true;
  }
}

void FrameFactory::rebuildAggregateFrames(Tag *tag) const
{
  if(!tag || tag->header()->majorVersion() > 3)
    return;

  // TYER (now TDRC) holds the year, TDAT the day and month (DDMM), TIME the time of
  // day (HHMM); 2.4 has them all in TDRC: YYYY-MM-DDTHH:MM. 2.2 has the same frames as
  // TYE, TDA and TIM; TDA and TIM keep their IDs and would be lost on writing.
  const bool v22 = tag->header()->majorVersion() <= 2;
  // The IDs looked up in every tag read, made once.
  static const ByteVector recordingTimeID("TDRC");
  static const ByteVector dateID("TDAT");
  static const ByteVector dateID22("TDA");
  static const ByteVector timeID("TIME");
  static const ByteVector timeID22("TIM");
  static const ByteVector involvedPeopleID("TIPL");
  static const ByteVector musicianCreditsID("TMCL");
  // The only frame with that ID, or null.
  const auto singleFrame = [tag](const ByteVector &id) {
    Frame *only = nullptr;
    tag->countFrames(id, &only);
    return only;
  };
  auto *recordingTime = dynamic_cast<TextIdentificationFrame *>(singleFrame(recordingTimeID));
  const Frame *dateFrame = singleFrame(v22 ? dateID22 : dateID);
  if(recordingTime && dateFrame && recordingTime->fieldList().size() == 1 &&
     recordingTime->toString().size() == 4) {
    const String date = unknownFrameText(dateFrame);
    if(date.size() == 4) {
      String text = recordingTime->toString() + "-" + date.substr(2, 2) + "-" + date.substr(0, 2);
      const String time = unknownFrameText(singleFrame(v22 ? timeID22 : timeID));
      if(time.size() == 4)
        text += "T" + time.substr(0, 2) + ":" + time.substr(2, 2);
      recordingTime->setText(text);
    }
  }

  // 2.3 has one frame for all people (IPLS, read as TIPL); 2.4 lists the musicians
  // and their instruments apart (TMCL). Pairs whose role is not one of the roles of
  // TIPL (in any letter case) are musician credits.
  auto *people = dynamic_cast<TextIdentificationFrame *>(singleFrame(involvedPeopleID));
  if(!people || tag->countFrames(musicianCreditsID, nullptr) != 0)
    return;
  const StringList fields = people->fieldList();
  if(fields.size() % 2 != 0)
    return;

  StringList involved;
  StringList musicians;
  for(auto it = fields.begin(); it != fields.end(); ++it) {
    const String &role = *it;
    const String &names = *++it;
    StringList &target = isInvolvedPeopleRole(role) ? involved : musicians;
    target.append(role);
    target.append(names);
  }
  if(musicians.isEmpty())
    return;

  auto *credits = new TextIdentificationFrame("TMCL", people->textEncoding());
  credits->setText(musicians);
  if(involved.isEmpty())
    tag->removeFrame(people);
  else
    people->setText(involved);
  tag->addFrame(credits);
}

} // namespace ID3v2
} // namespace Mireth
