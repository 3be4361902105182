/* Uses every function of the C binding on real files. Compiled as C. */

#include "mireth/cbinding/mireth_c.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Raised by CHECK and turned into the exit status at the end of main(). */
static int failures = 0;

/* The do/while(0) makes the macro a single statement that takes a semicolon, even after an
   unbraced if. A failed check is counted and the run goes on, so a caller that cannot continue has
   to test the condition again itself. */
#define CHECK(condition)                                                     \
  do {                                                                       \
    if(!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                            \
    }                                                                        \
  } while(0)

/* Copies src to a new temporary file with the given suffix; returns its path (static). */
static const char *copy_to_temp(const char *src, const char *suffix)
{
  /* Static, so the returned pointer stays valid after the call; the next call overwrites it. */
  static char path[256];
  FILE *in, *out;
  char buffer[8192];
  size_t n;
  int fd;

  /* The suffix stays at the end of the name because mireth_file_new() goes by the extension.
     mkstemps() replaces the six X characters in front of it, and needs the suffix length to find
     them. */
  snprintf(path, sizeof(path), "/tmp/mireth-c-test-XXXXXX%s", suffix);
  fd = mkstemps(path, (int)strlen(suffix));
  if(fd < 0)
    return NULL;
  /* Only the unique name is needed; the empty file is opened again below through stdio. */
  close(fd);
  in = fopen(src, "rb");
  out = fopen(path, "wb");
  /* Either open can fail alone, so the one that succeeded is closed before giving up. */
  if(!in || !out) {
    if(in) fclose(in);
    if(out) fclose(out);
    return NULL;
  }
  /* The last block is usually shorter than the buffer, hence n bytes are written and not 8192. A
     result of 0 ends the loop. */
  while((n = fread(buffer, 1, sizeof(buffer), in)) > 0)
    fwrite(buffer, 1, n, out);
  fclose(in);
  fclose(out);
  return path;
}

/* Runs one fixture through reading, editing, saving and reopening. It works on a temporary copy,
   so the fixture itself is not changed, and the second open names the type instead of relying on
   the extension. */
static void test_open_and_edit(const char *data_dir, const char *fixture, const char *suffix,
                               mireth_file_type type)
{
  char src[512];
  char path[256];
  const char *temp;
  mireth_file *file;
  mireth_tag *tag;
  const mireth_audio_properties *props;
  char *s;

  snprintf(src, sizeof(src), "%s/%s", data_dir, fixture);
  temp = copy_to_temp(src, suffix);
  CHECK(temp != NULL);
  if(!temp)
    return;
  /* The helper's buffer is shared between calls, so the path is kept here. Both arrays hold 256
     bytes, so it fits. */
  strcpy(path, temp);

  /* Open by extension, read everything. */
  file = mireth_file_new(path);
  CHECK(file != NULL);
  CHECK(mireth_file_is_valid(file));
  tag = mireth_file_tag(file);
  props = mireth_file_audioproperties(file);
  CHECK(tag != NULL);
  CHECK(props != NULL);
  CHECK(mireth_audioproperties_length(props) >= 0);
  CHECK(mireth_audioproperties_bitrate(props) > 0);
  CHECK(mireth_audioproperties_samplerate(props) > 0);
  CHECK(mireth_audioproperties_channels(props) > 0);

  /* Managed strings: every call adds a string, one call frees them all. */
  mireth_set_string_management_enabled(1);
  CHECK(mireth_tag_title(tag) != NULL);
  CHECK(mireth_tag_artist(tag) != NULL);
  CHECK(mireth_tag_album(tag) != NULL);
  CHECK(mireth_tag_comment(tag) != NULL);
  CHECK(mireth_tag_genre(tag) != NULL);
  (void)mireth_tag_year(tag);
  (void)mireth_tag_track(tag);
  mireth_tag_free_strings();

  /* UTF-8 in and out. */
  mireth_set_strings_unicode(1);
  mireth_tag_set_title(tag, "Caf\xc3\xa9");
  mireth_tag_set_artist(tag, "Artist");
  mireth_tag_set_album(tag, "Album");
  mireth_tag_set_comment(tag, "Comment");
  mireth_tag_set_genre(tag, "Jazz");
  mireth_tag_set_year(tag, 1999);
  mireth_tag_set_track(tag, 7);
  /* With management off the caller owns each returned string, which is why every one from here on
     goes to mireth_free(). */
  mireth_set_string_management_enabled(0);
  s = mireth_tag_title(tag);
  CHECK(s && strcmp(s, "Caf\xc3\xa9") == 0);
  mireth_free(s);
  CHECK(mireth_file_save(file));
  /* The first handle is released before the file is opened again, so the values checked next come
     from disk and not from memory. */
  mireth_file_free(file);

  /* Reopen as the explicit type and check what was saved. */
  file = mireth_file_new_type(path, type);
  CHECK(file != NULL);
  CHECK(mireth_file_is_valid(file));
  tag = mireth_file_tag(file);
  CHECK(tag != NULL);
  if(tag) {
    s = mireth_tag_title(tag);
    CHECK(s && strcmp(s, "Caf\xc3\xa9") == 0);
    mireth_free(s);
    s = mireth_tag_artist(tag);
    CHECK(s && strcmp(s, "Artist") == 0);
    mireth_free(s);
    CHECK(mireth_tag_year(tag) == 1999);
    CHECK(mireth_tag_track(tag) == 7);

    /* Latin-1 in and out: the one byte E9. */
    mireth_set_strings_unicode(0);
    /* This edit is never saved. Reading the title first as E9 and then as C3 A9 shows that the
       setting converts at the interface, while the tag keeps the character itself. */
    mireth_tag_set_title(tag, "Caf\xe9");
    s = mireth_tag_title(tag);
    CHECK(s && strcmp(s, "Caf\xe9") == 0);
    mireth_free(s);
    mireth_set_strings_unicode(1);
    s = mireth_tag_title(tag);
    CHECK(s && strcmp(s, "Caf\xc3\xa9") == 0);
    mireth_free(s);
  }
  mireth_file_free(file);
  /* String management is a setting of the whole library, not of one file, so it is switched back
     on before the next fixture. */
  mireth_set_string_management_enabled(1);
  remove(path);
}

int main(int argc, char **argv)
{
  /* The default path is relative, so without an argument the program has to start in the directory
     that contains tests. */
  const char *data_dir = argc > 1 ? argv[1] : "tests/data";
  mireth_file *file;

  test_open_and_edit(data_dir, "mpeg/lame-cbr.mp3", ".mp3", MIRETH_FILE_MPEG);
  test_open_and_edit(data_dir, "mp4/aac-faststart.m4a", ".m4a", MIRETH_FILE_MP4);
  test_open_and_edit(data_dir, "mpc/mpcenc.mpc", ".mpc", MIRETH_FILE_MPC);
  test_open_and_edit(data_dir, "flac/flac-tagged.flac", ".flac", MIRETH_FILE_FLAC);
  test_open_and_edit(data_dir, "flac/ogg-flac.oga", ".oga", MIRETH_FILE_OGG_FLAC);
  test_open_and_edit(data_dir, "speex/speexenc.spx", ".spx", MIRETH_FILE_SPEEX);
  test_open_and_edit(data_dir, "wavpack/lossless.wv", ".wv", MIRETH_FILE_WAVPACK);
  test_open_and_edit(data_dir, "trueaudio/ffmpeg.tta", ".tta", MIRETH_FILE_TRUEAUDIO);
  test_open_and_edit(data_dir, "asf/wmav2.wma", ".wma", MIRETH_FILE_ASF);
  test_open_and_edit(data_dir, "ogg/vorbis-oggenc.ogg", ".ogg", MIRETH_FILE_OGG_VORBIS);

  /* Unknown extensions and types give null; a missing file of a known type is invalid. */
  CHECK(mireth_file_new("/nonexistent/file.unknownextension") == NULL);
  /* The extension is a known one here, but the type argument decides: 10 and -1 match no type, so
     no object is made. */
  CHECK(mireth_file_new_type("/nonexistent/file.m4a", (mireth_file_type)10) == NULL);
  CHECK(mireth_file_new_type("/nonexistent/file.m4a", (mireth_file_type)-1) == NULL);
  /* The type is known from .mp3, so an object comes back although nothing can be opened. It still
     has to be freed. */
  file = mireth_file_new("/nonexistent/x.mp3");
  CHECK(file != NULL);
  CHECK(!mireth_file_is_valid(file));
  mireth_file_free(file);
  mireth_file_free(NULL);

  mireth_id3v2_set_default_text_encoding(MIRETH_ID3V2_UTF8);
  /* The value 7 is outside the enumeration. No result is checked; the call only has to return. */
  mireth_id3v2_set_default_text_encoding((mireth_id3v2_encoding)7);

  if(failures == 0)
    printf("mireth_c: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
