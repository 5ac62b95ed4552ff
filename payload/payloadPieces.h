// The pieces of an embedded zlib stream: where it can be inflated in parts that need nothing
// of each other, as the build recorded them.
#pragma once

// The compressor ends a piece with a full flush after every this many bytes of the file: the
// next piece starts on a byte boundary with an empty history, so it inflates on its own.
constexpr unsigned payloadRestartInterval = 1024000;

// One piece: raw deflate data at streamOffset (counted from the zlib header's first byte) that
// inflates, alone, to the fileLength bytes of the file at fileOffset. A stream without restart
// points is one piece: from the end of the two-byte header to the start of the Adler-32 trailer.
struct PayloadPiece {
    unsigned streamOffset;
    unsigned streamLength;
    unsigned fileOffset;
    unsigned fileLength;
    unsigned long adler32;  // zlib's Adler-32 of the piece's fileLength bytes
};
