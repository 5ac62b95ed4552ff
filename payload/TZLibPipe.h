// The stream loops' plumbing that the inflating and the compressing side of TZLibWrapper
// share: opening, buffering and closing the two files around one loop. Internal to the
// payload layer's TZLibWrapper files.
#pragma once

#include <zlib.h>

#include "payload/TZLibWrapper.h"
#include "payload/payloadFiles.h"

namespace tzlib_detail {

// The work blocks of the stream loops.
inline constexpr unsigned kBlock = 16384;

// How the files of a stream loop are buffered: the 16 KiB loops read and write through a
// large runtime buffer; the large-block inflate brings its own buffers and needs none.
enum class Buffering { large, none };

// Runs one stream loop between an open source and the destination that `openDestination`
// creates; the destination is opened only once the source is open, so a missing source
// leaves nothing behind.
template <class OpenDestination, class Loop>
inline int pipeFiles(TZLibWrapper& tz, payloadfiles::File source, OpenDestination openDestination, Loop loop, Buffering buffering)
{
    if (!source) return Z_STREAM_ERROR;
    payloadfiles::File destination = openDestination();
    if (!destination) return Z_STREAM_ERROR;
    if (buffering == Buffering::large) {
        source.setBuffer(payloadfiles::kLargeStreamBuffer);
        destination.setBuffer(payloadfiles::kLargeStreamBuffer);
    } else {
        source.setUnbuffered();
        destination.setUnbuffered();
    }

    int ret = loop(source.get(), destination.get());
    if (ret != Z_OK) tz.zerr(ret);
    source.close();
    // Closing writes what a runtime buffer still holds: a full disk may show only now, and a
    // file that did not reach the disk is not a success.
    if (!destination.close() && ret == Z_OK) {
        ret = Z_ERRNO;
        tz.zerr(ret);
    }
    return ret;
}

}  // namespace tzlib_detail
