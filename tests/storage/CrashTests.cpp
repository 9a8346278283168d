/*
 * Kills a writing process at varying points and checks that the store it leaves loads without
 * losing a flushed value. A forked child stores a rising sequence, flushes each value and sends
 * its number through a pipe; the parent reads some of the numbers, sends SIGKILL and opens the
 * same file. The next child carries on after the highest value found, so the stored sequence and
 * the list of acknowledged values grow over the 16 runs.
 */
#include "StorageTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace Quendle::Core::Storage::Testing {
namespace {

class StorageCrash : public StorageTest {
protected:
    // The child: stores k<i> = i from `first` on, flushes each and acknowledges it on `ack`,
    // pausing (and so compacting) every tenth value, until it is killed.
    [[noreturn]] void RunChild(int first, int ack)
    {
        KeyValueStorage store(MainPath(), Files());
        store.Start();
        for (int i = first;; ++i) {
            store.PutValue("k" + std::to_string(i), Value(i));
            if (i % 4 == 0) {
                // The text has i % 97 * 40 characters, so record sizes vary: i = 100 writes 3 * 40
                // = 120 of them under d0.
                const Value items[] = {Value("payload"), Value(std::string(static_cast<std::size_t>(i % 97) * 40, 'x'))};
                store.PutDictionary("d" + std::to_string(i % 5), items);
            }
            // The flush has to come before the acknowledgement, or the parent could expect a value
            // that was never written out.
            store.FlushJournal();
            if (write(ack, &i, sizeof(i)) != static_cast<ssize_t>(sizeof(i))) {
                _exit(2);
            }
            if (i % 10 == 0) {
                store.OnApplicationPaused(true);
            }
        }
    }
};

TEST_F(StorageCrash, EveryFlushedValueSurvivesSigkill)
{
    std::mt19937 random(20240517);
    int next = 0;
    std::vector<int> acknowledged;
    for (int run = 0; run < 16; ++run) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            RunChild(next, pipeEnds[1]);
        }
        // With the parent's own copy of the write end closed, its read returns 0 if the child dies
        // early instead of blocking.
        close(pipeEnds[1]);
        const int wanted = std::uniform_int_distribution<int>(1, 40)(random);
        int lastAcked = next - 1;
        for (int i = 0; i < wanted; ++i) {
            int acked = 0;
            ASSERT_EQ(read(pipeEnds[0], &acked, sizeof(acked)), static_cast<ssize_t>(sizeof(acked))) << "run " << run;
            lastAcked = acked;
            acknowledged.push_back(acked);
        }
        kill(child, SIGKILL);
        int status = 0;
        // The child is reaped before the store is opened, so that the two processes do not work on
        // the file together.
        waitpid(child, &status, 0);
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run;

        auto store = StartedStore();
        for (const int i : acknowledged) {
            const Value read = store->GetValueOf("k" + std::to_string(i), Value());
            ASSERT_TRUE(read.Equals(Value(i))) << "run " << run << " lost k" << i;
        }
        // The child ran ahead of its acknowledgements; whatever it wrote after them is there as
        // a whole prefix of its sequence, each value intact, and nothing else.
        int highest = lastAcked;
        // If 12 was the last number read and k13 and k14 are there too, highest becomes 14 and the
        // next child starts at 15.
        while (store->Has("k" + std::to_string(highest + 1))) {
            ++highest;
        }
        for (const auto& [key, entry] : store->Collection()) {
            if (key[0] != 'k') {
                continue;
            }
            const int index = std::stoi(key.substr(1));
            EXPECT_LE(index, highest) << "run " << run << " stray " << key;
            EXPECT_TRUE(store->GetValueOf(key, Value()).Equals(Value(index))) << "run " << run << " torn " << key;
        }
        next = highest + 1;
    }
}

} // namespace
} // namespace Quendle::Core::Storage::Testing
