// The payload files in the order in which the installation extracts them, each with the
// chunk array and sizes that the build generated for it.
#pragma once

#include "payload/payloadPieces.h"

struct PayloadFile {
    const wchar_t* fileName;    // the installed file's name, without folder
    unsigned char** chunks;     // <stem>_chunkPtrBuffer
    unsigned numChunks;         // <stem>NumOfChunks
    unsigned chunkSize;         // <stem>_chunkNo_0_BufferSize
    unsigned lastChunkSize;     // <stem>_last_chunk_BufferSize
    unsigned streamLength;      // <stem>BufferSize: the whole stream
    unsigned long streamCrc32;  // the stream's CRC-32, recorded by the build
    const PayloadPiece* pieces = nullptr;  // <stem>_pieces: where the stream inflates in parts
    unsigned pieceCount = 0;               // <stem>_pieceCount (0: inflated in one pass)
};

extern const PayloadFile payloadFiles[];
extern const int payloadFileCount;
