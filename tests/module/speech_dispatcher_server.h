// A private Speech Dispatcher server for the tests: its own HOME,
// XDG_RUNTIME_DIR, configuration, log folder and socket in a temporary
// directory, and its audio sent through ALSA to a file (the "file" plugin
// over "null"), so the test can read what was played. Either the module is
// its one output module, added by absolute path, or the server starts from
// a copy of the system's own configuration and module folder.
//
// Available only where the distribution's speech-dispatcher is installed
// (the test command installs it when it can); the tests skip otherwise.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lorvana::test {

// True when speech-dispatcher and spd-say are on the PATH.
bool speech_dispatcher_installed();

class SpeechDispatcherServer {
public:
    SpeechDispatcherServer() = default;
    ~SpeechDispatcherServer();  // stops the server by its process id and removes its files
    SpeechDispatcherServer(const SpeechDispatcherServer&) = delete;
    SpeechDispatcherServer& operator=(const SpeechDispatcherServer&) = delete;

    // Starts the server with `module` as its one output module "lorvana";
    // `env` ("NAME=value") is added to the server's environment, which its
    // modules inherit. False with *error set when it did not come up.
    bool start(const std::string& module, const std::vector<std::string>& env, std::string* error);
    // The server as a system starts it: a copy of the configuration folder
    // `conf_dir` (speechd.conf, modules/, clients/) with `conf_files` added
    // to its modules/ folder and `lines` added to its speechd.conf, and a
    // module folder holding every module of `module_dir` and the programs
    // `modules`. The server finds the modules there by itself. Only the
    // log folder and the audio device are made the test's, by lines added
    // after the copy's own.
    bool start_from_system(const std::string& conf_dir, const std::string& module_dir,
                           const std::vector<std::string>& modules, const std::vector<std::string>& conf_files,
                           const std::string& lines, const std::vector<std::string>& env, std::string* error);

    // spd-say -w with the text in pt-BR, through this server, to the
    // module "lorvana": its exit status, or -1.
    int say(const std::string& text) const;
    // The same in `language`, to the module the server chooses for it.
    int say_in(const std::string& language, const std::string& text) const;
    // spd-say -w with `options` (-o, -l, -m ...) and the text: its exit
    // status, or -1.
    int say_with(const std::vector<std::string>& options, const std::string& text) const;
    // The texts the server handed its modules so far, one a message: the
    // SSML of each SPEAK without its elements, its XML entities undone.
    // Read from the server's log, which holds them at LogLevel 5 only.
    std::vector<std::string> sent_texts() const;
    // spd-say -O: the names of the output modules the server loaded.
    std::vector<std::string> output_modules() const;
    // The samples the server played so far (16-bit, the machine's order).
    std::vector<std::int16_t> played() const;
    // What the module `name` wrote to its standard error, which the server
    // keeps as name.log in its log folder.
    std::string module_log(const std::string& name) const;
    // The server's and the module's logs, for a failure's message.
    std::string logs() const;

    const std::string& socket_path() const { return socket_; }

private:
    // The temporary directory with its folders and the ALSA file device.
    bool make_directory(std::string* error);
    bool launch(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string* error);
    // The lines that send the log and the audio to the test's directory.
    std::string private_lines() const;

    std::string dir_;
    std::string module_;  // start's module
    std::string socket_;
    std::string audio_file_;
    int pid_ = -1;
};

// A client connection of the server's own protocol (SSIP) on its socket.
class SsipConnection {
public:
    ~SsipConnection();
    bool connect_to(const std::string& socket_path);
    // Sends one command line; answers the reply's lines, the last one
    // ("NNN text") last; empty when the connection failed.
    std::vector<std::string> command(const std::string& line);
    // Sends a message's text after "SPEAK" up to its queued reply.
    std::vector<std::string> speak(const std::string& text);
    // The next event ("700 INDEX MARK" and kin) with its lines; empty after
    // 30 s without one.
    std::vector<std::string> next_event();

private:
    std::vector<std::string> read_reply(int timeout_ms);
    bool read_line(std::string* line, int timeout_ms);
    int fd_ = -1;
    std::string pending_;
};

}  // namespace lorvana::test
