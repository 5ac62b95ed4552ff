// The CRC-32 of embedded streams, in a file of its own: the setup checks its streams with it,
// and linking it must not bring the payload generator into the setup's image.
#include "payload/streamChecksum.h"

#include <zlib.h>

unsigned long streamCrc32(unsigned long crc, const unsigned char* data, unsigned length)
{
    return crc32(crc, data, length);
}
