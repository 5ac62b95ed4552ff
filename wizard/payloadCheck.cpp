// The embedded payload checked against the layout and checksums that the build recorded.
#include "wizard/payloadCheck.h"
#include "payload/TZLibWrapper.h"
#include "payload/payloadTable.h"
#include "payload/streamChecksum.h"

namespace {

// Chunks 0..N-2 hold a full chunk each and the last the rest: the layout the extraction
// relies on when it writes the chunks one after another.
bool layoutAddsUp(const PayloadFile& file)
{
    if (file.numChunks == 0 || file.chunks == nullptr) return false;
    if (file.lastChunkSize == 0 || file.lastChunkSize > payloadChunkSize) return false;
    if (file.numChunks > 1 && file.chunkSize != payloadChunkSize) return false;
    unsigned long long total =
        static_cast<unsigned long long>(file.numChunks - 1) * payloadChunkSize + file.lastChunkSize;
    return total == file.streamLength;
}

bool streamIntact(const PayloadFile& file)
{
    unsigned long crc = 0;
    for (unsigned i = 0; i < file.numChunks; ++i) {
        if (file.chunks[i] == nullptr) return false;
        unsigned size = i + 1 < file.numChunks ? payloadChunkSize : file.lastChunkSize;
        crc = streamCrc32(crc, file.chunks[i], size);
    }
    return crc == file.streamCrc32;
}

}  // namespace

int firstDamagedPayloadFile(const PayloadFile* files, int count)
{
    for (int i = 0; i < count; ++i)
        if (!layoutAddsUp(files[i]) || !streamIntact(files[i])) return i;
    return -1;
}
