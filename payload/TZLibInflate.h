// The large-block inflate that the stream files and the setup's extraction share: zlib's
// inflate over caller-owned blocks, reading and writing through callables. Internal to the
// payload layer's TZLibWrapper files.
#pragma once

#include <cstddef>

#include <zlib.h>

namespace tzlib_detail {

// A stream ready to inflate, with zlib's own allocator and no input yet.
inline int beginInflate(z_stream& stream)
{
    stream.zalloc = Z_NULL;
    stream.zfree = Z_NULL;
    stream.opaque = Z_NULL;
    stream.avail_in = 0;
    stream.next_in = Z_NULL;
    return inflateInit_(&stream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}


// The large-block inflate reads and writes in pieces of this size: few calls into the file
// system, and buffers small enough that the heap hands the same memory to the next file
// (fresh multi-megabyte blocks cost a page fault every 4 KiB, more than reading the stream).
constexpr unsigned kInflateBlock = 256u * 1024;

// Input and output blocks of a large-block inflate, owned by the caller.
struct InflateBlocks {
    unsigned char* in;
    unsigned inSize;
    unsigned char* out;
    unsigned outSize;
};

// The same results as inf() (one complete stream: 0; damaged, incomplete or needing a
// dictionary: -3; read or write error: -1; -4 out of memory; bytes after the stream unread),
// with large blocks: the stream read in pieces of blocks.inSize bytes, the output written in
// pieces of blocks.outSize, one write per full buffer. Whatever was inflated before a
// failure is written, as inf() leaves it.
//   read(buffer, size) -> bytes read, 0 at the end, -1 on a read error
//   write(buffer, length) -> false on a failed or short write (length may be 0)
template <class Read, class Write>
int inflatePieces(Read read, Write write, const InflateBlocks& blocks)
{
    unsigned char* const in = blocks.in;
    unsigned char* const out = blocks.out;
    const unsigned inputSize = blocks.inSize, outSize = blocks.outSize;
    z_stream stream;
    int ret = beginInflate(stream);
    if (ret != Z_OK) return ret;
    stream.next_out = out;
    stream.avail_out = outSize;
    auto flush = [&] {
        bool ok = write(out, static_cast<size_t>(outSize - stream.avail_out));
        stream.next_out = out;
        stream.avail_out = outSize;
        return ok;
    };
    auto finish = [&](int result) {
        inflateEnd(&stream);
        return result;
    };

    do {
        const long got = read(in, inputSize);
        if (got < 0) {
            flush();
            return finish(Z_ERRNO);
        }
        if (got == 0) break;
        stream.avail_in = static_cast<uInt>(got);
        stream.next_in = in;
        bool more;
        do {
            ret = inflate(&stream, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) {
                if (!flush()) return finish(Z_ERRNO);
                return finish(ret == Z_NEED_DICT ? Z_DATA_ERROR : ret);
            }
            // One write per full buffer; the rest when the stream ends. A full buffer may
            // leave output in zlib's window even when all input is taken: ask again.
            const bool full = stream.avail_out == 0;
            if ((full || ret == Z_STREAM_END) && !flush()) return finish(Z_ERRNO);
            more = ret != Z_STREAM_END && (stream.avail_in > 0 || full);
        } while (more);
    } while (ret != Z_STREAM_END);

    // A source that ran out before the stream ended (an empty one too) is incomplete.
    if (ret != Z_STREAM_END) {
        if (!flush()) return finish(Z_ERRNO);
        return finish(Z_DATA_ERROR);
    }
    return finish(Z_OK);
}

}  // namespace tzlib_detail
