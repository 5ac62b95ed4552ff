// Compressing a payload file into one zlib stream with restart points, and finding and
// recording those points in a stream.
#pragma once

#include <vector>

#include "UString.h"
#include "payload/payloadPieces.h"

namespace restartdeflate {

using Bytes = std::vector<unsigned char>;

// One zlib stream (RFC 1950) at zlib's default level, with a full flush after every
// `interval` bytes of `data` (none after the last byte): any inflater reads it whole, and each
// part between two flushes inflates alone. An interval of 0 flushes never. False when zlib
// fails (out of memory).
bool compress(const unsigned char* data, std::size_t length, Bytes& stream, unsigned interval = payloadRestartInterval);

// File to stream file with compress(). 0 done; -1 read or write error; -2 a file could not be
// opened (or the source is not a regular readable file); -4 out of memory.
int compressFile(const AnsiString& source, const AnsiString& destination);

// The pieces of a complete zlib stream: split at every full flush that falls on a multiple of
// `interval` bytes of output, each piece checked by inflating it alone. A stream in which no
// such point is found, or one of whose pieces does not inflate alone to its part of the file,
// gives one piece for the whole stream. False (pieces empty) when the stream is damaged,
// incomplete, needs a dictionary or has bytes after its end.
bool findPieces(const unsigned char* stream, std::size_t length, std::vector<PayloadPiece>& pieces,
                unsigned interval = payloadRestartInterval);

// Writes outputBase + ".pieces.cpp": `<stem>_pieces` and `<stem>_pieceCount` (the stem as in
// the generated header: the file name of outputBase with "." turned into "_"). 0 written; -2 the
// stream file is missing, unreadable or empty, or the source cannot be written; -3 the stream
// is not one complete zlib stream.
int createPiecesFile(const AnsiString& streamFile, const AnsiString& outputBase);

}  // namespace restartdeflate
