#ifndef MIRETH_MIRETH_C_H
#define MIRETH_MIRETH_C_H

/*
 * The C interface of mireth: open a file, read and write the seven basic tag fields,
 * read the four basic audio properties, save.
 *
 * Strings are UTF-8 (or Latin-1 after mireth_set_strings_unicode(0)). Strings returned
 * by the tag getters are owned by the library and freed together by
 * mireth_tag_free_strings(), unless string management was turned off, in which case the
 * caller frees each one with mireth_free().
 *
 * The global switches and the list of returned strings are not locked: use the
 * binding from one thread at a time.
 */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MIRETH_STATIC)
#  define MIRETH_C_EXPORT
#else
#  define MIRETH_C_EXPORT __attribute__((visibility("default")))
#endif

/* An open file, from mireth_file_new() or mireth_file_new_type(); the caller frees it
   with mireth_file_free(). */
typedef struct { int dummy; } mireth_file;
/* The tag of a file, owned by the file and valid while the file is. */
typedef struct { int dummy; } mireth_tag;
/* The audio properties of a file, owned by the file and valid while the file is. */
typedef struct { int dummy; } mireth_audio_properties;

/* The formats that mireth_file_new_type() opens. */
typedef enum {
  MIRETH_FILE_MPEG = 0,
  MIRETH_FILE_OGG_VORBIS = 1,
  MIRETH_FILE_FLAC = 2,
  MIRETH_FILE_MPC = 3,
  MIRETH_FILE_OGG_FLAC = 4,
  MIRETH_FILE_WAVPACK = 5,
  MIRETH_FILE_SPEEX = 6,
  MIRETH_FILE_TRUEAUDIO = 7,
  MIRETH_FILE_MP4 = 8,
  MIRETH_FILE_ASF = 9
} mireth_file_type;

/* Text encodings for mireth_id3v2_set_default_text_encoding(). */
typedef enum {
  MIRETH_ID3V2_LATIN1 = 0,
  MIRETH_ID3V2_UTF16 = 1,
  MIRETH_ID3V2_UTF16BE = 2,
  MIRETH_ID3V2_UTF8 = 3
} mireth_id3v2_encoding;

/* Strings in and out are UTF-8 when unicode is non-zero (the default), else Latin-1. */
MIRETH_C_EXPORT void mireth_set_strings_unicode(int unicode);

/* Whether returned strings are kept for mireth_tag_free_strings() (non-zero, the
   default) or handed to the caller, who frees each with mireth_free(). */
MIRETH_C_EXPORT void mireth_set_string_management_enabled(int management);

/* Frees a string returned while string management was off. */
MIRETH_C_EXPORT void mireth_free(void *pointer);

/* Opens a file chosen by its extension, with audio properties. Returns null for an
   unknown extension; the file may be invalid (see mireth_file_is_valid). */
MIRETH_C_EXPORT mireth_file *mireth_file_new(const char *filename);

/* Opens a file as the given type. Returns null for an unknown type; the file may be
   invalid. */
MIRETH_C_EXPORT mireth_file *mireth_file_new_type(const char *filename, mireth_file_type type);

/* Closes the file and frees its tag and properties. Accepts null. */
MIRETH_C_EXPORT void mireth_file_free(mireth_file *file);

/* Non-zero when the file opened and parsed as its format. */
MIRETH_C_EXPORT int mireth_file_is_valid(const mireth_file *file);

/* The file's tag, owned by the file; may be null. */
MIRETH_C_EXPORT mireth_tag *mireth_file_tag(const mireth_file *file);

/* The file's audio properties, owned by the file; may be null. */
MIRETH_C_EXPORT const mireth_audio_properties *mireth_file_audioproperties(const mireth_file *file);

/* Writes the tags back to the file. Non-zero on success. */
MIRETH_C_EXPORT int mireth_file_save(mireth_file *file);

/* Tag fields. The string getters return new zero-terminated strings (see above). */
MIRETH_C_EXPORT char *mireth_tag_title(const mireth_tag *tag);
MIRETH_C_EXPORT char *mireth_tag_artist(const mireth_tag *tag);
MIRETH_C_EXPORT char *mireth_tag_album(const mireth_tag *tag);
MIRETH_C_EXPORT char *mireth_tag_comment(const mireth_tag *tag);
MIRETH_C_EXPORT char *mireth_tag_genre(const mireth_tag *tag);
MIRETH_C_EXPORT unsigned int mireth_tag_year(const mireth_tag *tag);
MIRETH_C_EXPORT unsigned int mireth_tag_track(const mireth_tag *tag);

MIRETH_C_EXPORT void mireth_tag_set_title(mireth_tag *tag, const char *title);
MIRETH_C_EXPORT void mireth_tag_set_artist(mireth_tag *tag, const char *artist);
MIRETH_C_EXPORT void mireth_tag_set_album(mireth_tag *tag, const char *album);
MIRETH_C_EXPORT void mireth_tag_set_comment(mireth_tag *tag, const char *comment);
MIRETH_C_EXPORT void mireth_tag_set_genre(mireth_tag *tag, const char *genre);
MIRETH_C_EXPORT void mireth_tag_set_year(mireth_tag *tag, unsigned int year);
MIRETH_C_EXPORT void mireth_tag_set_track(mireth_tag *tag, unsigned int track);

/* Frees every string returned while string management was on. */
MIRETH_C_EXPORT void mireth_tag_free_strings(void);

/* Audio properties: length in seconds, bit rate in kb/s, sample rate in Hz, channels. */
MIRETH_C_EXPORT int mireth_audioproperties_length(const mireth_audio_properties *properties);
MIRETH_C_EXPORT int mireth_audioproperties_bitrate(const mireth_audio_properties *properties);
MIRETH_C_EXPORT int mireth_audioproperties_samplerate(const mireth_audio_properties *properties);
MIRETH_C_EXPORT int mireth_audioproperties_channels(const mireth_audio_properties *properties);

/* The text encoding of new ID3v2 text frames; an unknown value selects Latin-1. */
MIRETH_C_EXPORT void mireth_id3v2_set_default_text_encoding(mireth_id3v2_encoding encoding);

#ifdef __cplusplus
}
#endif

#endif
