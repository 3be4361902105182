/* Reads the tag and audio properties of an audio file, changes the title, and saves
   the file in place:  quickstart_c FILE TITLE */
#include <mireth/mireth_c.h>

#include <stdio.h>

int main(int argc, char **argv)
{
  mireth_file *file;
  mireth_tag *tag;
  const mireth_audio_properties *audio;
  int saved;

  if(argc != 3)
    return 2;

  /* The format is chosen by the file name's extension. */
  file = mireth_file_new(argv[1]);
  if(!file || !mireth_file_is_valid(file)) {
    fprintf(stderr, "%s: not a readable file of a supported format\n", argv[1]);
    mireth_file_free(file);
    return 1;
  }

  /* Strings are UTF-8 and belong to the library until mireth_tag_free_strings(). */
  tag = mireth_file_tag(file);
  printf("%s - %s\n", mireth_tag_artist(tag), mireth_tag_title(tag));
  mireth_tag_free_strings();
  audio = mireth_file_audioproperties(file);
  if(audio)
    printf("%d s, %d kb/s, %d Hz, %d channels\n", mireth_audioproperties_length(audio),
           mireth_audioproperties_bitrate(audio), mireth_audioproperties_samplerate(audio),
           mireth_audioproperties_channels(audio));

  mireth_tag_set_title(tag, argv[2]);
  saved = mireth_file_save(file); /* non-zero when the tags were written */
  mireth_file_free(file);
  if(!saved)
    fprintf(stderr, "%s: could not save\n", argv[1]);
  return saved ? 0 : 1;
}
