// The protocol's reading of a server's input: lines through the line reader,
// and after each "SPEAK", "CHAR", "KEY" or "SOUND_ICON" line the message's
// data up to its dot. The input arrives in a file, so a read never waits.
// Checks: every line ends with its line feed and is NUL-terminated, a
// complete message is NUL-terminated at its length and holds its lines,
// reading ends.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "module/protocol/line_reader.h"
#include "module/protocol/protocol.h"

namespace {

bool opens_message(std::string_view line) {
    return line == "SPEAK\n" || line == "CHAR\n" || line == "KEY\n" || line == "SOUND_ICON\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    const int fd = memfd_create("protocol_input", 0);
    if (fd < 0) return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    {
        LineReader reader;
        // Each read takes at least one byte of the input: a bound on the loop.
        for (std::size_t reads = 0; reads <= size + 1; ++reads) {
            const Line line = reader.read(fd, true);
            if (!line) break;
            LORVANA_FUZZ_CHECK(line.size() > 0 && line.view().back() == '\n');
            LORVANA_FUZZ_CHECK(line.c_str()[line.size()] == '\0');
            LORVANA_FUZZ_CHECK(std::memchr(line.c_str(), '\n', line.size()) == line.c_str() + line.size() - 1);
            if (!opens_message(line.view())) continue;
            MessageBuffer message;
            std::size_t lines = 0;
            const bool store = (line.size() & 1) == 0;
            const MessageRead read = read_message_data(reader, fd, message, lines, store);
            if (read == MessageRead::complete && store) {
                LORVANA_FUZZ_CHECK(message.bytes != nullptr || lines == 0);
                if (message.bytes != nullptr) {
                    LORVANA_FUZZ_CHECK(message.length < message.capacity);
                    LORVANA_FUZZ_CHECK(message.bytes[message.length] == '\0');
                    std::size_t feeds = 0;
                    for (std::size_t i = 0; i < message.length; ++i) feeds += message.bytes[i] == '\n';
                    LORVANA_FUZZ_CHECK(feeds == lines);
                }
            }
            free_message_buffer(message);
            if (read == MessageRead::ended) break;
        }
    }
    close(fd);
    return 0;
}
