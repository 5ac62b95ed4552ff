// Restart points in the payload's streams and the extraction that uses them on several threads.
#include <gtest/gtest.h>

#include "payload/TZLibWrapper.h"
#include "payload/parallelExtract.h"
#include "payload/restartDeflate.h"
#include "payload/streamChecksum.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using parallelextract::Code;

namespace {

// Piece counts and offsets expected below are computed from this value, so they follow a change of
// payloadRestartInterval. The noise stretches in mixedBytes have a fixed length of their own and
// do not.
constexpr unsigned kInterval = payloadRestartInterval;

// Data that compresses somewhat (runs and text) with stretches that do not (noise), so that
// pieces differ in their stream lengths.
Bytes mixedBytes(std::size_t count, std::uint32_t seed)
{
    Bytes out(count);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        // The 32-bit state wraps on overflow, which is defined for unsigned values. The bytes
        // depend on count and seed alone, so a failing case repeats exactly.
        state = state * 1664525u + 1013904223u;
        // Noise fills the second 300000 bytes of each 900000: index 299999 is text, 300000 to
        // 599999 noise, 600000 text again. A file of up to 300000 bytes has no noise at all.
        const bool noise = (i / 300000) % 3 == 1;
        // Both branches take the high bits of the state, because the low bits of such a generator
        // repeat after short periods. The text branch adds 0 to 3 to its letter, so 'p' comes out
        // as 'p' to 's' and the text is not one plain repetition.
        out[i] = noise ? static_cast<unsigned char>(state >> 24) : static_cast<unsigned char>("payload bytes "[i % 14] + (state >> 30));
    }
    return out;
}

Bytes restartStream(const Bytes& file)
{
    Bytes stream;
    // EXPECT and not ASSERT, here and in the other helpers that return a value: a fatal assertion
    // returns without a value and compiles only in void functions.
    EXPECT_TRUE(restartdeflate::compress(file.data(), file.size(), stream));
    return stream;
}

// A stream as another tool makes it: one deflate call, or a sync flush (a byte boundary that
// keeps the history) at every interval, which must not pass for a restart point.
Bytes foreignStream(const Bytes& file, bool syncFlushes)
{
    z_stream z = {};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    // deflateBound reckons with a single finishing call. The extra 1024 bytes leave room for the
    // empty blocks that the sync flushes add.
    Bytes out(deflateBound(&z, file.size()) + 1024);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    std::size_t at = 0;
    do {
        const std::size_t piece = syncFlushes ? std::min<std::size_t>(kInterval, file.size() - at) : file.size() - at;
        z.next_in = const_cast<unsigned char*>(file.data() + at);
        z.avail_in = static_cast<uInt>(piece);
        at += piece;
        // at already counts the current piece, so the last call gets Z_FINISH. With sync flushes,
        // a file of two intervals and 77 bytes takes two Z_SYNC_FLUSH calls and then the finish
        // with 77 bytes.
        EXPECT_NE(deflate(&z, at < file.size() ? Z_SYNC_FLUSH : Z_FINISH), Z_STREAM_ERROR);
    } while (at < file.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes inflateWhole(const Bytes& stream)
{
    z_stream z = {};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    // The single Z_FINISH call reaches Z_STREAM_END only if the whole result fits, so a test file
    // may have at most 64 MiB.
    Bytes out(64u << 20);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// One piece's raw deflate data inflated with nothing before it.
Bytes inflateAlone(const Bytes& stream, const PayloadPiece& piece)
{
    z_stream z = {};
    // Negative window bits select raw deflate, without zlib header and trailer. The window starts
    // empty, so a match that reaches back into an earlier piece is an error here, which is what
    // proves the piece independent.
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    // The spare room lets a piece that yields too many bytes show up as a longer result. A buffer
    // of the exact length would cut it to the expected size.
    Bytes out(static_cast<std::size_t>(piece.fileLength) + 4096);
    z.next_in = const_cast<unsigned char*>(stream.data() + piece.streamOffset);
    z.avail_in = piece.streamLength;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Only the last piece contains the block marked final and ends with Z_STREAM_END. The pieces
    // before it use up their input and return Z_OK.
    const int ret = inflate(&z, Z_SYNC_FLUSH);
    EXPECT_TRUE(ret == Z_OK || ret == Z_STREAM_END) << ret;
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// A stream laid out in chunks as the build embeds it, with its CRC-32 and pieces.
struct Embedded {
    Bytes stream;
    // Pointers into the buffer of stream. Moving an Embedded, as a growing vector does, keeps that
    // buffer and the pointers valid; a copy would still point into the buffer of the object it was
    // made from.
    std::vector<unsigned char*> chunks;
    unsigned chunkSize = 0;
    std::vector<PayloadPiece> pieces;
    unsigned long crc = 0;

    Embedded(Bytes s, unsigned chunk) : stream(std::move(s)), chunkSize(chunk)
    {
        // Pieces and CRC-32 are taken from the intact stream. Bytes changed later leave both
        // records as they were, until recordCrc() is called.
        EXPECT_TRUE(restartdeflate::findPieces(stream.data(), stream.size(), pieces));
        recordCrc();
        for (std::size_t at = 0; at < stream.size(); at += chunkSize) chunks.push_back(stream.data() + at);
    }
    void recordCrc() { crc = streamCrc32(0, stream.data(), static_cast<unsigned>(stream.size())); }
    // The result points into this object, which must outlive it with chunks and pieces not
    // resized. Call it after any damage and after recordCrc(), as the tests do.
    parallelextract::Source source() const
    {
        // Length of the last chunk: 2500 bytes in chunks of 1000 make three chunks with a rest of
        // 500. With 2000 bytes the rest is 0 and the last chunk is a full one.
        const unsigned rest = static_cast<unsigned>(stream.size() % chunkSize);
        return {const_cast<unsigned char* const*>(chunks.data()), static_cast<unsigned>(chunks.size()), chunkSize,
                rest ? rest : chunkSize, static_cast<unsigned>(stream.size()), crc, pieces.data(),
                static_cast<unsigned>(pieces.size())};
    }
};

// Cancelling depends on the number of files reported and not on time, so it comes at the same
// point in each run. The list has no lock, so fileDone must not be called by two threads at once.
class Recorder : public parallelextract::Observer {
public:
    std::vector<int> done;
    int cancelAfterFiles = -1;  // -1: never
    void fileDone(int index) override { done.push_back(index); }
    // 0 cancels at the first question, since 0 files are already enough; 1 cancels once the first
    // file is reported.
    bool cancelRequested() override { return cancelAfterFiles >= 0 && static_cast<int>(done.size()) >= cancelAfterFiles; }
};

Bytes readFile(const fs::path& path)
{
    // A file that cannot be opened reads as empty, so a missing target differs from any expected
    // content of at least one byte.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ParallelExtract : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the test's name and is emptied first. Files left by an interrupted
        // run would otherwise upset the checks that a target does not exist.
        dir_ = fs::temp_directory_path() /
               ("parallelExtract_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    UnicodeString pathOf(const std::string& name) const { return UnicodeString::fromUtf8((dir_ / name).u8string()); }
    fs::path dir_;
};

// File lengths around the interval, and several intervals with a short rest.
const std::size_t kLengths[] = {1, kInterval - 1, kInterval, kInterval + 1, 3 * kInterval + 4321};

}  // namespace

TEST(RestartPoints, EveryPieceInflatedAloneIsItsPartOfTheFile)
{
    for (std::size_t length : kLengths) {
        SCOPED_TRACE(length);
        const Bytes file = mixedBytes(length, static_cast<std::uint32_t>(length));
        const Bytes stream = restartStream(file);
        // Still one stream that zlib reads whole.
        EXPECT_EQ(inflateWhole(stream), file);

        std::vector<PayloadPiece> pieces;
        ASSERT_TRUE(restartdeflate::findPieces(stream.data(), stream.size(), pieces));
        // Division rounded up: a file of exactly one interval is one piece, with no empty piece
        // after it, and one byte more makes two.
        ASSERT_EQ(pieces.size(), (length + kInterval - 1) / kInterval);
        unsigned long adler = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const PayloadPiece& p = pieces[i];
            EXPECT_EQ(p.fileOffset, i * kInterval);
            EXPECT_EQ(p.fileLength, std::min<std::size_t>(kInterval, length - p.fileOffset));
            const Bytes alone = inflateAlone(stream, p);
            EXPECT_TRUE(alone == Bytes(file.begin() + p.fileOffset, file.begin() + p.fileOffset + p.fileLength))
                << "piece " << i;
            // Each piece's checksum starts from 1, the Adler-32 of no data, and so does not depend
            // on the pieces before it.
            EXPECT_EQ(p.adler32, adler32(1, file.data() + p.fileOffset, p.fileLength));
            // The first value is taken as it is, because the 0 that adler starts with is not the
            // checksum of empty data. Combining needs the length of the second part, here this
            // piece's.
            adler = i == 0 ? p.adler32 : adler32_combine(adler, p.adler32, p.fileLength);
        }
        // The pieces leave out the zlib header of 2 bytes in front and the Adler-32 trailer of 4
        // bytes at the end.
        EXPECT_EQ(pieces.front().streamOffset, 2u);
        EXPECT_EQ(pieces.back().streamOffset + pieces.back().streamLength + 4, stream.size());
        // The pieces' Adler-32 values combined are the stream's own, in its trailer.
        const std::size_t t = stream.size() - 4;
        // The trailer has its highest byte first. The cast comes before the shift by 24, as a byte
        // from 0x80 up would not fit into an int there.
        EXPECT_EQ(adler, (unsigned long)stream[t] << 24 | stream[t + 1] << 16 | stream[t + 2] << 8 | stream[t + 3]);
    }
}

TEST(RestartPoints, StreamsOfOtherToolsAreOnePiece)
{
    const Bytes file = mixedBytes(2 * kInterval + 77, 9);
    for (bool syncFlushes : {false, true}) {
        SCOPED_TRACE(syncFlushes ? "sync flushes" : "one call");
        const Bytes stream = foreignStream(file, syncFlushes);
        std::vector<PayloadPiece> pieces;
        ASSERT_TRUE(restartdeflate::findPieces(stream.data(), stream.size(), pieces));
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].streamOffset, 2u);
        // The whole stream without its 2 header and 4 trailer bytes. The sync flushes do leave
        // byte boundaries inside, but later data may refer back across them.
        EXPECT_EQ(pieces[0].streamLength, stream.size() - 6);
        EXPECT_EQ(pieces[0].fileLength, file.size());
    }
}

TEST(RestartPoints, DamagedOrIncompleteStreamsHaveNoPieces)
{
    const Bytes stream = restartStream(mixedBytes(kInterval + 10, 3));
    Bytes cut(stream.begin(), stream.end() - 1), longer = stream, badTrailer = stream, dictionary = stream;
    longer.push_back(0);
    badTrailer.back() ^= 1;
    // Bit 5 of the second header byte announces a preset dictionary. Setting it also breaks the
    // header's check value, which has to be a multiple of 31.
    dictionary[1] |= 0x20;
    for (const Bytes* bad : {&cut, &longer, &badTrailer, &dictionary}) {
        // Three entries are put in first, so the list is empty afterwards only if a failing
        // findPieces clears it.
        std::vector<PayloadPiece> pieces(3);
        EXPECT_FALSE(restartdeflate::findPieces(bad->data(), bad->size(), pieces));
        EXPECT_TRUE(pieces.empty());
    }
}

TEST_F(ParallelExtract, OneTwoAndEightThreadsGiveTheFilesBytes)
{
    // Files with and without restart points, chunks of the build's size and tiny ones (pieces
    // then span many chunks), and a one-byte file.
    std::vector<Bytes> files = {mixedBytes(3 * kInterval + 4321, 1), mixedBytes(kInterval / 3, 2),
                                mixedBytes(2 * kInterval + 5, 3), mixedBytes(1, 4)};
    std::vector<Embedded> embedded;
    embedded.emplace_back(restartStream(files[0]), payloadChunkSize);
    embedded.emplace_back(restartStream(files[1]), 1000);
    embedded.emplace_back(foreignStream(files[2], false), 777);
    embedded.emplace_back(restartStream(files[3]), payloadChunkSize);
    std::vector<parallelextract::Source> sources;
    for (const Embedded& e : embedded) sources.push_back(e.source());

    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<parallelextract::Target> targets(files.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            targets[i].path = pathOf("t" + std::to_string(threads) + "_" + std::to_string(i));
        Recorder observer;
        parallelextract::Result r = parallelextract::extract(sources.data(), targets.data(), 4, observer, threads);
        ASSERT_EQ(r.code, Code::done);
        // The files are reported in index order for any number of threads.
        EXPECT_EQ(observer.done, (std::vector<int>{0, 1, 2, 3}));
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_TRUE(readFile(dir_ / ("t" + std::to_string(threads) + "_" + std::to_string(i))) == files[i]) << i;

        // The same into memory.
        std::vector<Bytes> memory;
        // The filler makes bytes that were never written stand out, where zeros could pass for
        // data.
        for (const Bytes& f : files) memory.emplace_back(f.size(), 0xEE);
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The same targets are used again, now with an empty path and a buffer of exactly the
            // file's length.
            targets[i].path = UnicodeString();
            targets[i].memory = memory[i].data();
            targets[i].memoryLength = static_cast<unsigned>(memory[i].size());
        }
        r = parallelextract::extract(sources.data(), targets.data(), 4, observer, threads);
        ASSERT_EQ(r.code, Code::done);
        EXPECT_TRUE(memory == files);
    }
}

TEST_F(ParallelExtract, DamageIsFoundBeforeAnythingIsWritten)
{
    const Bytes file = mixedBytes(3 * kInterval + 99, 5);
    struct Case {
        const char* what;
        void (*damage)(Embedded&);
    };
    // The last four cases leave the stream's bytes alone. The two that shift a boundary change
    // both neighbours, so these still meet; the mismatch lies one piece further on, where the
    // shifted piece now runs one byte into the next.
    const Case cases[] = {
        {"a stream byte (the recorded CRC-32 kept)", [](Embedded& e) { e.stream[e.pieces[2].streamOffset + 100] ^= 0x10; }},
        {"a piece's recorded Adler-32", [](Embedded& e) { e.pieces[1].adler32 ^= 1; }},
        {"a piece's recorded length", [](Embedded& e) { e.pieces[1].fileLength += 1; e.pieces[2].fileOffset += 1; }},
        {"the pieces out of step with the stream", [](Embedded& e) { e.pieces[1].streamOffset += 1; e.pieces[0].streamLength += 1; }},
        {"a chunk missing", [](Embedded& e) { e.chunks[1] = nullptr; }},
    };
    for (const Case& c : cases) {
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            // Built anew for each run, since the damage stays in the object. The small chunks make
            // sure that there is a chunk 1 to take away.
            Embedded e(restartStream(file), 1000);
            ASSERT_EQ(e.pieces.size(), 4u);
            c.damage(e);
            const parallelextract::Source source = e.source();
            parallelextract::Target target;
            target.path = pathOf("target");
            Recorder observer;
            const parallelextract::Result r = parallelextract::extract(&source, &target, 1, observer, threads);
            EXPECT_EQ(r.code, Code::damaged);
            EXPECT_EQ(r.file, 0);
            EXPECT_TRUE(observer.done.empty());
            // The target must not even be created, so the checks have to come before the file is
            // opened.
            EXPECT_FALSE(fs::exists(dir_ / "target"));
        }
    }
}

TEST_F(ParallelExtract, APieceThatDoesNotInflateToItsRecordIsNeverWritten)
{
    // Damage that the CRC-32 cannot see (it was recorded from the damaged stream): only
    // inflating the piece finds it, and its bytes do not reach the file.
    const Bytes file = mixedBytes(4 * kInterval, 6);
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        Embedded e(restartStream(file), payloadChunkSize);
        ASSERT_EQ(e.pieces.size(), 4u);
        const PayloadPiece bad = e.pieces[2];
        // Half way into the compressed data of the third piece, so the pieces around it stay
        // intact.
        e.stream[bad.streamOffset + bad.streamLength / 2] ^= 0x55;
        e.recordCrc();
        const parallelextract::Source source = e.source();
        parallelextract::Target target;
        target.path = pathOf("target");
        Recorder observer;
        const parallelextract::Result r = parallelextract::extract(&source, &target, 1, observer, threads);
        EXPECT_EQ(r.code, Code::damaged);
        EXPECT_EQ(r.file, 0);
        EXPECT_TRUE(observer.done.empty());
        // One pass stops where zlib finds the damage, as the extraction always did; the
        // threads leave the bad piece's part of the file unwritten (a hole reads as zeros).
        const Bytes written = readFile(dir_ / "target");
        // With one thread, bytes of this piece decoded ahead of the damage may already be in the
        // file, so only the runs with several threads are held to this.
        if (threads > 1) {
            // The file may end before or inside the bad piece, hence the second bound.
            for (std::size_t i = bad.fileOffset; i < written.size() && i < bad.fileOffset + bad.fileLength; ++i)
                ASSERT_EQ(written[i], 0) << i;
        }
    }
}

TEST_F(ParallelExtract, CancelStopsBetweenFilesAndFailuresNameTheirFile)
{
    std::vector<Embedded> embedded;
    for (int i = 0; i < 3; ++i) embedded.emplace_back(restartStream(mixedBytes(kInterval + 10, 10 + i)), payloadChunkSize);
    std::vector<parallelextract::Source> sources;
    for (const Embedded& e : embedded) sources.push_back(e.source());
    std::vector<parallelextract::Target> targets(3);
    for (int i = 0; i < 3; ++i) targets[i].path = pathOf("f" + std::to_string(i));

    Recorder afterOne;
    afterOne.cancelAfterFiles = 1;
    // File 0 is completed and reported, and the next question is answered with yes, so files 1 and
    // 2 are not reported.
    parallelextract::Result r = parallelextract::extract(sources.data(), targets.data(), 3, afterOne, 1);
    EXPECT_EQ(r.code, Code::cancelled);
    EXPECT_EQ(afterOne.done, std::vector<int>{0});

    // Asked from the start, the threads do not begin.
    Recorder atOnce;
    atOnce.cancelAfterFiles = 0;
    r = parallelextract::extract(sources.data(), targets.data(), 3, atOnce, 4);
    EXPECT_EQ(r.code, Code::cancelled);
    EXPECT_TRUE(atOnce.done.empty());

    // A target that cannot be created: the files before it exist, none after it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The parent folder does not exist, so creating this target fails, while targets 0 and 2 keep
    // usable paths.
    targets[1].path = pathOf("no such folder/f1");
    for (unsigned threads : {1u, 4u}) {
        Recorder observer;
        r = parallelextract::extract(sources.data(), targets.data(), 3, observer, threads);
        EXPECT_EQ(r.code, Code::notCreated);
        EXPECT_EQ(r.file, 1);
        EXPECT_NE(r.error, 0u);
        EXPECT_TRUE(fs::exists(dir_ / "f0"));
        EXPECT_FALSE(fs::exists(dir_ / "f2"));
        // Removed so that the run with four threads has to create f0 itself.
        fs::remove(dir_ / "f0");
    }
}

#ifndef _WIN32
TEST_F(ParallelExtract, AFullDiskIsAFailedWrite)
{
    // This Linux device can be opened like a file, but each write to it fails with ENOSPC. The
    // failure is therefore one of writing and not of creating the target.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    Embedded e(restartStream(mixedBytes(2 * kInterval, 7)), payloadChunkSize);
    const parallelextract::Source source = e.source();
    parallelextract::Target target;
    target.path = UnicodeString::fromUtf8("/dev/full");
    for (unsigned threads : {1u, 2u}) {
        Recorder observer;
        const parallelextract::Result r = parallelextract::extract(&source, &target, 1, observer, threads);
        EXPECT_EQ(r.code, Code::writeFailed);
        EXPECT_EQ(r.file, 0);
        // The system's error number has to arrive in the result unchanged.
        EXPECT_EQ(r.error, static_cast<unsigned long>(ENOSPC));
    }
}
#endif
