/*
 * Checks BufferedReader over a MemoryStream, which is fed with addInput and reports a close once
 * drained unless set to stay open. The reader splits lines at LF, drops one CR before it and
 * bounds the line length. Counted reads, skips and reads up to the close all share one buffer. The
 * reader also counts bytes received and consumed. An optional filter clears each byte's high bit,
 * and a stream that stays open makes a blocked read end in EReadTimeout.
 */
#include "platform/net/BufferedReader.h"

#include "platform/net/MemoryStream.h"
#include "platform/net/NetErrors.h"

#include <string>

#include <gtest/gtest.h>

using namespace tidemark::net;
using namespace std::string_literals;

TEST(BufferedReader, LinesEndAtLfWithTheCrBeforeItDropped) {
    MemoryStream stream;
    // "\n\r\n" yields "b" and then an empty line. A CR not followed by LF stays in the line, as in
    // "c\rd".
    stream.addInput("a\r\nb\n\r\n");
    stream.addInput("c\rd\n");
    BufferedReader reader(stream);
    EXPECT_EQ(reader.readLine(100), "a");
    EXPECT_EQ(reader.readLine(100), "b");
    EXPECT_EQ(reader.readLine(100), "");
    EXPECT_EQ(reader.readLine(100), "c\rd");
    // With no data left and the stream closed, a further line read throws EConnClosedGracefully.
    EXPECT_THROW(reader.readLine(100), EConnClosedGracefully);
}

TEST(BufferedReader, LineSplitAcrossManySmallReads) {
    MemoryStream stream("HTTP/1.1 200 OK\r\nrest");
    BufferedReader reader(stream);
    // A chunk size of 1 makes every byte a separate read, so the line must be built across reads.
    reader.setChunkSize(1);
    EXPECT_EQ(reader.readLine(100), "HTTP/1.1 200 OK");
    std::string rest;
    reader.readToClose(rest);
    EXPECT_EQ(rest, "rest");
}

TEST(BufferedReader, MaxLineLength) {
    const std::string longest(16384, 'x');
    MemoryStream fits(longest + "\r\n");
    // A line of exactly 16384 bytes fits a limit of 16384.
    EXPECT_EQ(BufferedReader(fits).readLine(16384), longest);

    MemoryStream tooLong(longest + "y\n");
    BufferedReader reader(tooLong);
    try {
        // One byte more than the limit before the LF throws.
        reader.readLine(16384);
        FAIL();
    } catch (const EMaxLineLengthExceeded& e) {
        EXPECT_EQ(e.message(), "Max line length exceeded.");
    }
    // No LF ever comes: the reader gives up without waiting for the whole stream.
    MemoryStream endless(std::string(100000, 'z'));
    EXPECT_THROW(BufferedReader(endless).readLine(16384), EMaxLineLengthExceeded);
}

TEST(BufferedReader, CountedReadsStopAtTheClose) {
    MemoryStream stream("0123456789");
    BufferedReader reader(stream);
    std::string out;
    // readUpTo appends to out and returns how many bytes it took. Asking for 100 yields the 6 that
    // remain before the close.
    EXPECT_EQ(reader.readUpTo(out, 4), 4u);
    EXPECT_EQ(reader.readUpTo(out, 100), 6u);
    EXPECT_EQ(out, "0123456789");
    MemoryStream shortStream("abc");
    BufferedReader shortReader(shortStream);
    // readExactly throws when the stream closes before the count is reached.
    EXPECT_THROW(shortReader.readExactly(out, 4), EConnClosedGracefully);
}

TEST(BufferedReader, AsciiFilterClearsTheHighBitOfEveryByte) {
    MemoryStream stream("\xC3\xA9\xE9\x80\n\xFF"s);
    BufferedReader reader(stream);
    reader.setAsciiFilter(true);
    // Clearing bit 7 turns 0xC3 into 0x43 'C', 0xA9 into 0x29 ')', 0xE9 into 0x69 'i' and 0x80
    // into a zero byte. The later 0xFF becomes 0x7F.
    EXPECT_EQ(reader.readLine(100), "C)i\0"s);
    std::string rest;
    reader.readToClose(rest);
    EXPECT_EQ(rest, "\x7F");
}

TEST(BufferedReader, StreamThatStaysOpenTimesOut) {
    MemoryStream stream("partial");
    stream.setStaysOpen(true);
    BufferedReader reader(stream);
    try {
        reader.readLine(100);
        FAIL();
    } catch (const EReadTimeout& e) {
        EXPECT_EQ(e.message(), "Read Timeout");
    }
    // After a timeout the reader is not considered drained and closed.
    EXPECT_FALSE(reader.drainedAndClosed());
}

TEST(BufferedReader, SkippedBytesAreTakenWithoutBeingKept) {
    MemoryStream stream;
    stream.addInput("head\n0123456789");
    stream.addInput("abcdef");
    BufferedReader reader(stream);
    reader.setChunkSize(4);
    EXPECT_EQ(reader.readLine(100), "head");
    // "head\n" is 5 bytes, since the LF is counted as consumed.
    EXPECT_EQ(reader.consumedTotal(), 5u);
    // Skipping 12 takes "0123456789ab" across the two inputs, which brings the total to 17.
    EXPECT_EQ(reader.skipUpTo(12), 12u);
    EXPECT_EQ(reader.consumedTotal(), 17u);
    std::string rest;
    reader.readExactly(rest, 2);
    EXPECT_EQ(rest, "cd");
    // Only "ef" is left, so skipExactly(3) throws after consuming 2, which brings the total to 17
    // + 2 + 2 = 21.
    EXPECT_THROW(reader.skipExactly(3), EConnClosedGracefully);
    EXPECT_EQ(reader.consumedTotal(), 21u);
}

TEST(BufferedReader, LargeCountedReadsBypassTheBufferButNotTheFilter) {
    MemoryStream stream;
    stream.addInput("ab\xE1\n");
    stream.addInput("\xC3\xA9xyz\xFFtail");
    BufferedReader reader(stream);
    reader.setAsciiFilter(true);
    reader.setChunkSize(3);
    // 0xE1 loses its high bit and becomes 'a', so the line reads "aba".
    EXPECT_EQ(reader.readLine(100), "aba");
    std::string body = "kept:";
    // The 7 bytes "\xC3\xA9xyz\xFFt" pass the filter and become "C)xyz\x7Ft". They are appended
    // after the existing "kept:".
    EXPECT_EQ(reader.readUpTo(body, 7), 7u);
    EXPECT_EQ(body, "kept:C)xyz\x7Ft");
    EXPECT_EQ(reader.readUpTo(body, 100), 3u);
    EXPECT_EQ(body, "kept:C)xyz\x7Ftail");
    // The first input is 4 bytes and the second is 10, so 14 bytes were received, and all of them
    // were consumed.
    EXPECT_EQ(reader.receivedTotal(), 14u);
    EXPECT_EQ(reader.consumedTotal(), 14u);
}

TEST(BufferedReader, AFailedReadIntoTheBodyKeepsWhatArrivedBeforeIt) {
    MemoryStream stream;
    stream.addInput("abcd");
    stream.addInput("efgh");
    stream.setStaysOpen(true);
    BufferedReader reader(stream);
    reader.setChunkSize(4);
    std::string body = "kept:";
    // The timeout is thrown after both inputs were appended, so the body keeps the 8 bytes that
    // arrived.
    EXPECT_THROW(reader.readUpTo(body, 100), EReadTimeout);
    EXPECT_EQ(body, "kept:abcdefgh");
    EXPECT_EQ(reader.receivedTotal(), 8u);
}

TEST(BufferedReader, HugeChunkSizeDoesNotReserveHugeMemory) {
    MemoryStream stream("line\nbody");
    BufferedReader reader(stream);
    // Setting the chunk size near the int maximum must not allocate that much, and the reads still
    // work.
    reader.setChunkSize(0x7FFFFFFF);
    EXPECT_EQ(reader.readLine(100), "line");
    std::string body;
    reader.readToClose(body);
    EXPECT_EQ(body, "body");
}
