/*
 * Builds a footer from the header's own rendering by overwriting its first three bytes.
 */
#include "mireth/id3/v2/id3v2footer.h"

#include "mireth/id3/v2/id3v2header.h"

namespace Mireth {
namespace ID3v2 {

// The destructor of d needs this complete type, though d stays null.
class Footer::FooterPrivate
{
};

Footer::Footer() = default;

Footer::~Footer() = default;

unsigned Footer::size()
{
  return 10;
}

ByteVector Footer::render(const Header *header) const
{
  if(!header)
    return ByteVector();

  ByteVector data = header->render();
  data[0] = '3';
  data[1] = 'D';
  data[2] = 'I';
  return data;
}

} // namespace ID3v2
} // namespace Mireth
