// Commands read while a speech job's audio waits for room in the output:
// the module's output is a pipe of one page that a reader thread drains as
// a sound server does, 1 KiB every 4 ms, and that the test stops draining
// where it chooses, so that the module finds the pipe full exactly there.
// A reply never reads the commands behind it while it waits (the data
// lines of SET are SET's), and a STOP or PAUSE read anywhere, also right
// behind another command, drops the blocks that have not begun to leave.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "module/protocol/events.h"
#include "module/protocol/pending_audio.h"
#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"
#include "module/settings/server_settings.h"
#include "module/speak_job/audio_blocks.h"
#include "module/process_support.h"

namespace lorvana {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputPipe = 4096;         // one page
constexpr std::size_t kReadPiece = 1024;  // what the reader takes at a time
constexpr auto kReadPause = std::chrono::milliseconds(4);
constexpr auto kHang = std::chrono::seconds(60);  // no progress this long: a hang

// The job below: the engine hands over a ring of blocks at each poll.
constexpr int kRingBlocks = 32;
constexpr int kBatches = 3;
constexpr int kBlockSamples = 512;
const std::string kBlockHead = "705-bits=16\n";
const std::string kBlockEnd = "\n705 AUDIO\n";

// A speech job as the module's runs one: at each poll of the engine its
// blocks wait, held, while the commands are read once; then they are sent,
// and the commands are read again. The message says where the command is
// meant to come:
//   "held"     the poll of the second ring waits for it, so that it is
//              read with the ring's blocks held and none begun (a real
//              job meets a command there about one round in a hundred);
//   "writing"  no poll waits: it comes while the blocks are being written;
//   anything else: one block and the end.
void speak_in_batches(const char* text, std::size_t, MessageKind) {
    const std::string_view mode(text);
    const bool long_job = mode == "held" || mode == "writing";
    static std::vector<std::int16_t> samples(kBlockSamples, 0x0101);
    reply("200 OK SPEAKING\n");
    reply("job rate %d\n", server_settings().rate);
    event_begin();
    for (int batch = 0; batch < (long_job ? kBatches : 1); ++batch) {
        hold_pending_audio(true);
        for (int b = 0; b < (long_job ? kRingBlocks : 1) && !stop_output(); ++b) {
            send_audio({16, 1, 11025, kBlockSamples, samples.data()}, 0);
        }
        if (batch == 1 && mode == "held") {
            pollfd input{0, POLLIN, 0};
            poll(&input, 1, -1);
        }
        process_commands(0, 0);
        hold_pending_audio(false);
        send_pending_audio();
        process_commands(0, 0);
        if (stop_output()) {
            event_stop();
            return;
        }
    }
    event_end();
}

int module_loop_with_batches() {
    set_speak_job(speak_in_batches);
    process_commands(0, 1);
    return 0;
}

std::size_t count(const std::string& text, const std::string& what, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The module in a child process, its output read by a slow server.
class SlowServer {
public:
    explicit SlowServer(int (*module)()) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        fcntl(out[0], F_SETPIPE_SZ, kOutputPipe);
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int quiet = open("/dev/null", O_WRONLY);  // "stdin over" at the end
            if (quiet >= 0) dup2(quiet, 2);
            if (quiet > 2) close(quiet);
            for (const int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            const int status = module();
            std::fflush(nullptr);
            _exit(status);
        }
        close(out[1]);
        to_module_ = in[1];
        module_input_ = in[0];  // kept to see what the module has not read yet
        from_module_ = out[0];
        reader_ = std::thread([this] { drain(); });
    }
    ~SlowServer() {
        if (to_module_ >= 0) close(to_module_);
        if (pid_ > 0 && status_ == -2) kill(pid_, SIGKILL);
        resume();
        if (reader_.joinable()) reader_.join();
        if (pid_ > 0 && status_ == -2) waitpid(pid_, nullptr, 0);
        close(module_input_);
        close(from_module_);
    }
    SlowServer(const SlowServer&) = delete;
    SlowServer& operator=(const SlowServer&) = delete;

    void send(const std::string& text) {
        ASSERT_EQ(write(to_module_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Until the module has read everything sent.
    void wait_until_taken() {
        const auto give_up = Clock::now() + kHang;
        int unread = 1;
        while (ioctl(module_input_, FIONREAD, &unread) == 0 && unread > 0 && Clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(unread, 0) << "the module does not read its input";
    }
    // After pause() returns, nothing more is read until resume().
    void pause() {
        std::lock_guard<std::mutex> hold(mutex_);
        paused_ = true;
    }
    void resume() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            paused_ = false;
        }
        changed_.notify_all();
    }
    // Until the output from `from` on holds `what` `times` times; false when
    // the module ended or hung first.
    bool wait_for(const std::string& what, std::size_t from, std::size_t times = 1) {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            if (count(out_, what, from) >= times) return true;
            if (ended_) return false;
            const std::size_t seen = out_.size();
            if (!changed_.wait_for(hold, kHang, [&] { return ended_ || out_.size() != seen; })) return false;
        }
    }
    std::size_t received() {
        std::lock_guard<std::mutex> hold(mutex_);
        return out_.size();
    }
    std::string output() {
        std::lock_guard<std::mutex> hold(mutex_);
        return out_;
    }
    // Closes the module's input and waits for its end: the exit status.
    int finish() {
        close(to_module_);
        to_module_ = -1;
        resume();
        reader_.join();
        status_ = test::wait_child(pid_);
        return status_;
    }

private:
    void drain() {
        for (;;) {
            pollfd output{from_module_, POLLIN, 0};
            poll(&output, 1, 50);  // also wakes now and then to look at the pause
            std::unique_lock<std::mutex> hold(mutex_);
            changed_.wait(hold, [&] { return !paused_; });
            if (output.revents == 0) continue;
            char piece[kReadPiece];
            const ssize_t n = read(from_module_, piece, sizeof piece);
            if (n <= 0) {
                ended_ = true;
                hold.unlock();
                changed_.notify_all();
                return;
            }
            out_.append(piece, static_cast<std::size_t>(n));
            hold.unlock();
            changed_.notify_all();
            std::this_thread::sleep_for(kReadPause);
        }
    }

    pid_t pid_ = -1;
    int status_ = -2;  // not waited for yet
    int to_module_ = -1;
    int module_input_ = -1;
    int from_module_ = -1;
    std::thread reader_;
    std::mutex mutex_;  // guards paused_, ended_ and out_
    std::condition_variable changed_;
    bool paused_ = false;
    bool ended_ = false;
    std::string out_;
};

// The text lines of the output, the audio blocks left out.
std::string without_blocks(const std::string& out) {
    std::string text;
    std::size_t at = 0;
    for (;;) {
        const std::size_t head = out.find(kBlockHead, at);
        if (head == std::string::npos) return text + out.substr(at);
        text += out.substr(at, head - at);
        const std::size_t end = out.find(kBlockEnd, head);
        if (end == std::string::npos) return text;
        at = end + kBlockEnd.size();
    }
}

// The number of block ends that end beyond `from`.
std::size_t blocks_ending_after(const std::string& out, std::size_t from) {
    return count(out, kBlockEnd, from >= kBlockEnd.size() ? from - kBlockEnd.size() + 1 : 0);
}

TEST(CommandsWhileOutputFull, RepliesInOrderAndStopDropsTheWaitingBlocks) {
    struct Case {
        const char* name;
        const char* mode;                  // of the job, above
        std::vector<std::string> pieces;   // each read by the module before the next is sent
        std::string replies;
        bool none_begun;                   // the command comes with the ring held
        int rate;                          // in force for the next message
    };
    const std::string settings_received = "203 OK RECEIVING SETTINGS\n203 OK SETTINGS RECEIVED\n";
    const std::string unknown = "300 ERR UNKNOWN COMMAND\n";
    const Case cases[] = {
        // SET read with the ring held, its data lines sent once SET was
        // read and the STOP after them: the data lines are SET's.
        {"SET, then its lines, then STOP", "held", {"SET\n", "rate=10\n.\n", "STOP\n"}, settings_received,
         false, 10},
        // STOP right behind an answered command: none of the held blocks
        // leaves, and with the blocks being written, only the one begun.
        {"SET and STOP in one write, held", "held", {"SET\nrate=10\n.\nSTOP\n"}, settings_received, true, 10},
        {"LIST VOICES and STOP, held", "held", {"LIST VOICES\nSTOP\n"}, "304 CANT LIST VOICES\n", true, 0},
        {"an unknown line and STOP, held", "held", {"XYZ\nSTOP\n"}, unknown, true, 0},
        {"SET and PAUSE in one write, held", "held", {"SET\nrate=10\n.\nPAUSE\n"}, settings_received, true, 10},
        {"SET and STOP in one write, writing", "writing", {"SET\nrate=10\n.\nSTOP\n"}, settings_received,
         false, 10},
        {"LIST VOICES and STOP, writing", "writing", {"LIST VOICES\nSTOP\n"}, "304 CANT LIST VOICES\n", false, 0},
        {"an unknown line and PAUSE, writing", "writing", {"XYZ\nPAUSE\n"}, unknown, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowServer server(module_loop_with_batches);
        server.send("SPEAK\n" + std::string(c.mode) + "\n.\n");
        // The first ring reaches the server whole; then the server stops
        // reading, and the module's next blocks find the pipe full.
        if (!server.wait_for(kBlockEnd, 0, kRingBlocks)) {
            ADD_FAILURE() << "the first blocks did not come\n" << without_blocks(server.output());
            continue;
        }
        server.pause();
        const std::size_t before = server.received();
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            server.send(c.pieces[i]);
            if (i + 1 < c.pieces.size()) server.wait_until_taken();
        }
        server.resume();
        if (!server.wait_for("703 STOP\n", before)) {
            ADD_FAILURE() << "no end event\n" << without_blocks(server.output());
            continue;
        }
        const std::string out = server.output();
        EXPECT_EQ(without_blocks(out),
                  "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\njob rate 0\n701 BEGIN\n" + c.replies + "703 STOP\n");
        // What the pipe held when the command came was written before it;
        // of what came once the pipe had room again, at most the block
        // being written.
        EXPECT_LE(blocks_ending_after(out, before + kOutputPipe), 1u);
        if (c.none_begun) {
            EXPECT_EQ(blocks_ending_after(out, before), 0u);
        }
        // Behind an answered command in the same write, nothing leaves
        // between the reply and the end event.
        if (c.pieces.size() == 1) {
            EXPECT_TRUE(out.ends_with(c.replies + "703 STOP\n")) << without_blocks(out);
        }
        // The next message is spoken, with the settings the SET sent.
        const std::size_t stopped = out.size();
        server.send("SPEAK\nFim\n.\n");
        if (!server.wait_for("702 END\n", stopped)) {
            ADD_FAILURE() << "the next message was not spoken\n" << without_blocks(server.output());
            continue;
        }
        const std::string next = server.output().substr(stopped);
        EXPECT_EQ(without_blocks(next), "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\njob rate " +
                                            std::to_string(c.rate) + "\n701 BEGIN\n702 END\n");
        EXPECT_EQ(count(next, kBlockEnd, 0), 1u);
        EXPECT_EQ(server.finish(), 0);
    }
}

}  // namespace
}  // namespace lorvana
