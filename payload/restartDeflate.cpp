// Restart points inside one zlib stream: made by the compressor's full flushes, found again
// and checked by the generator.
#include "payload/restartDeflate.h"

#include <climits>
#include <cstring>
#include <new>

#include <zlib.h>

#include "payload/payloadFiles.h"

namespace restartdeflate {

namespace {

// deflate() into `stream` until it has taken all input and, for a flush, emitted all of it.
bool drain(z_stream& z, int flush, Bytes& out)
{
    constexpr std::size_t kGrow = 1u << 18;
    for (;;) {
        const std::size_t used = out.size() - z.avail_out;
        if (z.avail_out == 0) {
            out.resize(out.size() + kGrow);
            z.next_out = out.data() + used;
            z.avail_out = static_cast<uInt>(kGrow);
        }
        const int ret = deflate(&z, flush);
        if (ret == Z_STREAM_END) return true;
        if (ret != Z_OK && ret != Z_BUF_ERROR) return false;
        // Done when the input is taken and deflate() had room left over: nothing is pending.
        if (z.avail_in == 0 && z.avail_out != 0 && flush != Z_FINISH) return true;
    }
}

// The unused part at the end of `out`, handed to the next drain() through z.
void keepRoom(z_stream& z, Bytes& out, std::size_t used)
{
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
}

}  // namespace

bool compress(const unsigned char* data, std::size_t length, Bytes& stream, unsigned interval)
{
    z_stream z = {};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    stream.assign(deflateBound(&z, static_cast<uLong>(length < ULONG_MAX ? length : ULONG_MAX)) / 2 + 64, 0);
    keepRoom(z, stream, 0);
    std::size_t at = 0;
    bool ok = true;
    do {
        const std::size_t piece = interval != 0 && length - at > interval ? interval : length - at;
        z.next_in = const_cast<unsigned char*>(data + at);
        z.avail_in = static_cast<uInt>(piece);
        at += piece;
        // A full flush ends the piece on a byte boundary and forgets the history, so that
        // the next piece needs nothing before it.
        ok = drain(z, at < length ? Z_FULL_FLUSH : Z_FINISH, stream);
    } while (ok && at < length);
    const std::size_t used = stream.size() - z.avail_out;
    deflateEnd(&z);
    stream.resize(ok ? used : 0);
    return ok;
}

int compressFile(const AnsiString& source, const AnsiString& destination)
{
    Bytes input;
    {
        payloadfiles::File in = payloadfiles::openAnsiName(source, "rb");
        if (!in) return Z_STREAM_ERROR;
        unsigned char buffer[1 << 16];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) input.insert(input.end(), buffer, buffer + got);
        if (std::ferror(in.get())) return Z_ERRNO;
    }
    Bytes stream;
    if (!compress(input.data(), input.size(), stream)) return Z_MEM_ERROR;
    payloadfiles::File out = payloadfiles::openAnsiName(destination, "wb");
    if (!out) return Z_STREAM_ERROR;
    const bool written = std::fwrite(stream.data(), 1, stream.size(), out.get()) == stream.size();
    return out.close() && written ? Z_OK : Z_ERRNO;
}

namespace {

constexpr unsigned kHeaderLength = 2, kTrailerLength = 4;

// Does the raw deflate data of `piece` inflate, alone, to exactly the piece's part of `file`?
// The last piece must end the stream there; the others must not.
bool inflatesAlone(const unsigned char* stream, const PayloadPiece& piece, bool last, const Bytes& file)
{
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    Bytes out(static_cast<std::size_t>(piece.fileLength) + 1);
    z.next_in = const_cast<unsigned char*>(stream + piece.streamOffset);
    z.avail_in = piece.streamLength;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int ret = inflate(&z, Z_SYNC_FLUSH);
    const bool ended = ret == Z_STREAM_END;
    const bool ok = (ret == Z_OK || ended) && ended == last && z.avail_in == 0 && z.total_out == piece.fileLength &&
                    std::memcmp(out.data(), file.data() + piece.fileOffset, piece.fileLength) == 0;
    inflateEnd(&z);
    return ok;
}

unsigned long adlerOf(const Bytes& file, unsigned offset, unsigned length)
{
    return adler32(adler32(0L, Z_NULL, 0), file.data() + offset, length);
}

}  // namespace

bool findPieces(const unsigned char* stream, std::size_t length, std::vector<PayloadPiece>& pieces, unsigned interval)
{
    pieces.clear();
    if (length < kHeaderLength + kTrailerLength || length > UINT_MAX) return false;
    // A preset dictionary: no inflater here has it.
    if (stream[1] & 0x20) return false;

    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<unsigned char*>(stream);
    z.avail_in = static_cast<uInt>(length);
    Bytes file(1u << 20);
    z.next_out = file.data();
    z.avail_out = static_cast<uInt>(file.size());
    // Stream offsets just after a full flush's empty stored block, at a multiple of the interval.
    std::vector<std::pair<unsigned, unsigned>> points;  // stream offset, file offset
    int ret;
    do {
        if (z.avail_out == 0) {
            const std::size_t used = file.size();
            file.resize(used * 2);
            z.next_out = file.data() + used;
            z.avail_out = static_cast<uInt>(file.size() - used);
        }
        // Z_BLOCK stops at every block boundary; bit 128 of data_type says one was reached,
        // its low bits how many bits of the last byte are unused.
        ret = inflate(&z, Z_BLOCK);
        const unsigned in = static_cast<unsigned>(z.total_in), out = static_cast<unsigned>(z.total_out);
        if (ret == Z_OK && (z.data_type & 128) && (z.data_type & 7) == 0 && interval != 0 && out != 0 &&
            out % interval == 0 && in >= kHeaderLength + 4 && std::memcmp(stream + in - 4, "\0\0\xff\xff", 4) == 0 &&
            (points.empty() || points.back().second != out))
            points.emplace_back(in, out);
    } while (ret == Z_OK);
    const unsigned fileLength = static_cast<unsigned>(z.total_out);
    const bool complete = ret == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!complete) return false;
    file.resize(fileLength);

    const unsigned deflateEnd = static_cast<unsigned>(length) - kTrailerLength;
    unsigned streamAt = kHeaderLength, fileAt = 0;
    for (const auto& point : points) {
        pieces.push_back({streamAt, point.first - streamAt, fileAt, point.second - fileAt, 0});
        streamAt = point.first;
        fileAt = point.second;
    }
    pieces.push_back({streamAt, deflateEnd - streamAt, fileAt, fileLength - fileAt, 0});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces.size() > 1 && !inflatesAlone(stream, pieces[i], i + 1 == pieces.size(), file)) {
            // A flush that another tool made without forgetting the history: one piece after all.
            pieces.assign(1, PayloadPiece{kHeaderLength, deflateEnd - kHeaderLength, 0, fileLength, 0});
            break;
        }
    }
    for (PayloadPiece& piece : pieces) piece.adler32 = adlerOf(file, piece.fileOffset, piece.fileLength);
    return true;
}

}  // namespace restartdeflate
