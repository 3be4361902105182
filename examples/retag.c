/*
 * Opens an audio file of any supported format through the C interface, prints its
 * basic tag fields and audio properties, sets a new title, saves, and opens the file
 * again to check that the change was written.
 *
 *   retag_c FILE TITLE
 */
#include <mireth/mireth_c.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
  mireth_file *file;
  mireth_tag *tag;
  const mireth_audio_properties *audio;
  int ok;

  if(argc != 3) {
    fprintf(stderr, "usage: retag_c FILE TITLE\n");
    return 2;
  }

  file = mireth_file_new(argv[1]);
  if(!file || !mireth_file_is_valid(file) || !(tag = mireth_file_tag(file))) {
    fprintf(stderr, "%s: not a readable audio file of a supported format\n", argv[1]);
    mireth_file_free(file);
    return 1;
  }

  /* The getters' strings belong to the library until mireth_tag_free_strings(). */
  printf("title:   %s\n", mireth_tag_title(tag));
  printf("artist:  %s\n", mireth_tag_artist(tag));
  printf("album:   %s\n", mireth_tag_album(tag));
  printf("year:    %u\n", mireth_tag_year(tag));
  printf("track:   %u\n", mireth_tag_track(tag));
  audio = mireth_file_audioproperties(file);
  if(audio) {
    printf("length:  %d s\n", mireth_audioproperties_length(audio));
    printf("bitrate: %d kb/s\n", mireth_audioproperties_bitrate(audio));
    printf("rate:    %d Hz\n", mireth_audioproperties_samplerate(audio));
    printf("channels: %d\n", mireth_audioproperties_channels(audio));
  }
  mireth_tag_free_strings();

  mireth_tag_set_title(tag, argv[2]);
  ok = mireth_file_save(file);
  mireth_file_free(file);
  if(!ok) {
    fprintf(stderr, "%s: could not save\n", argv[1]);
    return 1;
  }

  file = mireth_file_new(argv[1]);
  tag = file ? mireth_file_tag(file) : NULL;
  ok = tag && strcmp(mireth_tag_title(tag), argv[2]) == 0;
  if(ok)
    printf("saved:   %s\n", argv[2]);
  else
    fprintf(stderr, "%s: the new title did not read back\n", argv[1]);
  mireth_tag_free_strings();
  mireth_file_free(file);
  return ok ? 0 : 1;
}
