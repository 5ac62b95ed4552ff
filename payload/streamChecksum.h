// The CRC-32 that the build records for every embedded stream, so that the setup can find a
// damaged image before it writes anything.
#pragma once

#include "UString.h"

// zlib's CRC-32 of `length` bytes, continued from `crc` (0 for the first bytes).
unsigned long streamCrc32(unsigned long crc, const unsigned char* data, unsigned length);

// Writes outputBase + ".crc.cpp", the definition of `<stem>_streamCrc32` (the stem as in the
// generated header: the file name of outputBase with "." turned into "_") holding the CRC-32
// of the whole stream file. 0 when written; -2 when the stream file is missing, unreadable or
// empty, or the source cannot be written.
int createChecksumFile(const AnsiString& streamFile, const AnsiString& outputBase);
