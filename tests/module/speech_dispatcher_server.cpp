/*
 * Runs a real speech-dispatcher inside a temporary directory of its own, with its own
 * configuration, socket, logs and an ALSA device that records to a file. One of the two start
 * functions has to come first: it makes the directory, writes the configuration and hands over to
 * launch, which waits until the socket accepts a client. Tests then speak through spd-say or talk
 * to the socket directly with SsipConnection. What happened is read back from the log files and
 * the recorded audio, and the destructor stops the server and removes the directory.
 */
#include "module/speech_dispatcher_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace lorvana::test {

namespace {

namespace fs = std::filesystem;

// Looks for an executable file in each PATH directory in turn. Empty entries are skipped, and an
// unset PATH counts as not found.
bool on_path(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// A file that cannot be opened gives an empty string, so callers read a log that does not exist
// yet as an empty one. Binary mode keeps the bytes of recorded audio unchanged.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment of the server and of spd-say: this process's, with HOME,
// XDG_RUNTIME_DIR and SPEECHD_ADDRESS pointing into the test's directory.
std::vector<std::string> environment(const std::string& dir, const std::string& socket,
                                     const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The replaced variables are left out first so that none appears twice. Every LORVANA_
        // variable of the test run is dropped too, and reaches the server only if the caller
        // passes it in "extra".
        if (entry.starts_with("HOME=") || entry.starts_with("XDG_RUNTIME_DIR=") ||
            entry.starts_with("SPEECHD_ADDRESS=") || entry.starts_with("LORVANA_"))
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + dir + "/home");
    env.push_back("XDG_RUNTIME_DIR=" + dir + "/run");
    env.push_back("SPEECHD_ADDRESS=unix_socket:" + socket);
    for (const std::string& e : extra) env.push_back(e);
    return env;
}

// Starts a program with no input and with both outputs going to "log". Returns its process id, or
// -1 if it could not be started.
int spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& log) {
    std::vector<char*> argv, envp;
    // The pointers refer to the strings of "args" and "env", which stay alive until the call
    // returns. Both arrays have to end with a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Actions run in the order they were added, so descriptor 1 has to be opened before it is
    // duplicated onto 2. Appending keeps the output of earlier runs that used the same file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The result is an error number, with 0 for success; errno is not used.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Returns the exit status, or -1 if the process died from a signal, could not be waited for or ran
// past the limit. On a timeout it is killed and then reaped, so no zombie is left.
int wait_for(int pid, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < give_up) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

bool speech_dispatcher_installed() { return on_path("speech-dispatcher") && on_path("spd-say"); }

// The server has to stop before its directory is removed, because it keeps its logs, socket and
// audio file there. It gets ten seconds to end on SIGTERM.
SpeechDispatcherServer::~SpeechDispatcherServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (wait_for(pid_, std::chrono::seconds(10)) == -1) kill(pid_, SIGKILL);
    }
    if (!dir_.empty()) {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
}

// mkdtemp replaces the X characters in place, so "pattern" holds the real path afterwards. dir_ is
// set only on success, so the destructor removes nothing when no directory was made.
bool SpeechDispatcherServer::make_directory(std::string* error) {
    std::string pattern = (fs::temp_directory_path() / "lvspdXXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *error = "mkdtemp failed";
        return false;
    }
    dir_ = pattern;
    // A Unix socket path has to fit in sun_path, so a very long temporary directory would make
    // connect_to refuse it.
    socket_ = dir_ + "/socket";
    audio_file_ = dir_ + "/played.raw";
    for (const char* sub : {"/home", "/run", "/log"}) fs::create_directory(dir_ + sub);
    // XDG_RUNTIME_DIR has to be accessible to its owner alone, and create_directory leaves the
    // mode to the umask.
    chmod((dir_ + "/run").c_str(), 0700);

    // The server's ALSA device writes what it plays to a file, untouched.
    std::ofstream(dir_ + "/home/.asoundrc") << "pcm.lorvana_file {\n  type file\n  slave.pcm \"null\"\n"
                                            << "  file \"" << audio_file_ << "\"\n  format \"raw\"\n}\n";
    return true;
}

// The device name has to match the pcm defined in .asoundrc, which ALSA finds through the replaced
// HOME. The log directory is the one that sent_texts, module_log and logs read.
std::string SpeechDispatcherServer::private_lines() const {
    return "LogDir \"" + dir_ + "/log\"\nLogLevel 3\n"
           "AudioOutputMethod \"alsa\"\nAudioALSADevice \"lorvana_file\"\n";
}

bool SpeechDispatcherServer::start(const std::string& module, const std::vector<std::string>& env,
                                   std::string* error) {
    module_ = module;
    if (!make_directory(error)) return false;
    fs::create_directories(dir_ + "/conf/modules");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the server reads it.
    std::ofstream(dir_ + "/conf/modules/lorvana.conf") << "Depurar 0\n";
    std::ofstream(dir_ + "/conf/speechd.conf")
        << private_lines() << "DefaultVolume 100\nDefaultLanguage \"pt-BR\"\n"
        << "DefaultModule \"lorvana\"\nAddModule \"lorvana\" \"" << module_ << "\" \"" << dir_
        << "/conf/modules/lorvana.conf\"\n";
    // With -s the server stays in the foreground, so pid_ remains its process id, and a timeout of
    // 0 keeps it from shutting down while no client is connected.
    return launch({"speech-dispatcher", "-s", "-C", dir_ + "/conf", "-S", socket_, "-t", "0"}, env, error);
}

// Starts the server on a copy of an installed configuration, with the given modules and
// configuration files added and "lines" appended to speechd.conf.
bool SpeechDispatcherServer::start_from_system(const std::string& conf_dir, const std::string& module_dir,
                                               const std::vector<std::string>& modules,
                                               const std::vector<std::string>& conf_files, const std::string& lines,
                                               const std::vector<std::string>& env, std::string* error) {
    if (!make_directory(error)) return false;
    std::error_code failed;
    fs::copy(conf_dir, dir_ + "/conf", fs::copy_options::recursive, failed);
    for (const std::string& file : conf_files) {
        // A later successful call would clear the error code, so the loop stops at the first
        // failure to keep its message.
        if (failed) break;
        fs::copy_file(file, dir_ + "/conf/modules/" + fs::path(file).filename().string(),
                      fs::copy_options::overwrite_existing, failed);
    }
    // The system's modules are linked, not copied: each finds its own
    // files beside it as it would in place.
    if (!failed) fs::create_directory(dir_ + "/modules", failed);
    for (fs::directory_iterator entry(module_dir, failed), end; !failed && entry != end; entry.increment(failed)) {
        // The link points at the resolved file, so it still works when the system's entry is
        // itself a link.
        const fs::path target = fs::canonical(entry->path(), failed);
        if (!failed) fs::create_symlink(target, fs::path(dir_) / "modules" / entry->path().filename(), failed);
    }
    for (const std::string& module : modules) {
        if (failed) break;
        fs::copy_file(module, dir_ + "/modules/" + fs::path(module).filename().string(),
                      fs::copy_options::overwrite_existing, failed);
    }
    if (failed) {
        *error = "the server's folders could not be copied: " + failed.message();
        return false;
    }
    // Appending keeps the system's own settings in front. The leading line break guards against a
    // last line that has none.
    std::ofstream(dir_ + "/conf/speechd.conf", std::ios::app) << "\n" << private_lines() << lines;
    return launch({"speech-dispatcher", "-s", "-C", dir_ + "/conf", "-m", dir_ + "/modules", "-S", socket_, "-t", "0"},
                  env, error);
}

bool SpeechDispatcherServer::launch(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                    std::string* error) {
    // The server's own output goes to server.out, which logs() includes in the error messages
    // below.
    pid_ = spawn(args, environment(dir_, socket_, env), dir_ + "/server.out");
    if (pid_ < 0) {
        *error = "speech-dispatcher could not be started";
        return false;
    }
    // Up when its socket answers a client.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        // A new probe is made on each round, and its destructor closes the connection before the
        // next try.
        SsipConnection probe;
        if (probe.connect_to(socket_)) return true;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // The process has just been reaped, so its id may be reused. Clearing pid_ keeps the
            // destructor from signalling it.
            pid_ = -1;
            *error = "speech-dispatcher ended at start:\n" + logs();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "speech-dispatcher did not open its socket:\n" + logs();
    // pid_ stays set after a timeout, so the destructor still ends a server that runs without
    // answering.
    return false;
}

int SpeechDispatcherServer::say(const std::string& text) const {
    return say_with({"-o", "lorvana", "-l", "pt-BR"}, text);
}

// Names no output module, so the server chooses one for the language.
int SpeechDispatcherServer::say_in(const std::string& language, const std::string& text) const {
    return say_with({"-l", language}, text);
}

int SpeechDispatcherServer::say_with(const std::vector<std::string>& options, const std::string& text) const {
    // With -w spd-say returns only when the message has been spoken, so the wait below covers the
    // speech too.
    std::vector<std::string> args = {"spd-say", "-w"};
    args.insert(args.end(), options.begin(), options.end());
    // Ends the options, so a text that starts with a dash is still read as text.
    args.push_back("--");
    args.push_back(text);
    const int pid = spawn(args, environment(dir_, socket_, {}), dir_ + "/spd-say.out");
    return pid < 0 ? -1 : wait_for(pid, std::chrono::seconds(60));
}

// Recovers the plain text of each message from the server's log by dropping tags and decoding the
// five XML entities. A logged "a <mark name="x"/>b &lt; c" comes back as "a b < c". The log is
// read line by line, so a message that contains a line break is returned only up to that break.
std::vector<std::string> SpeechDispatcherServer::sent_texts() const {
    static constexpr std::string_view kSent = "Command sent to output module: |<speak>";
    std::istringstream lines(slurp(dir_ + "/log/speech-dispatcher.log"));
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(kSent);
        if (at == std::string::npos) continue;
        std::string ssml = line.substr(at + kSent.size());
        const std::size_t end = ssml.rfind("</speak>|");
        if (end != std::string::npos) ssml.erase(end);
        std::string text;
        for (std::size_t i = 0; i < ssml.size(); ++i) {
            if (ssml[i] == '<') {
                const std::size_t close = ssml.find('>', i);
                // A tag that never closes ends the text here.
                if (close == std::string::npos) break;
                i = close;
                continue;
            }
            static constexpr std::pair<std::string_view, char> kEntities[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
            bool entity = false;
            for (const auto& [name, c] : kEntities) {
                if (std::string_view(ssml).substr(i).starts_with(name)) {
                    text += c;
                    // The loop's own increment steps over the last character of the entity.
                    // Decoded text is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
                    i += name.size() - 1;
                    entity = true;
                    break;
                }
            }
            if (!entity) text += ssml[i];
        }
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> SpeechDispatcherServer::output_modules() const {
    const std::string listing = dir_ + "/spd-say-modules.out";
    std::error_code ignored;
    // spawn appends to its log file, so a listing left from an earlier call would be read again
    // with the new one.
    fs::remove(listing, ignored);
    const int pid = spawn({"spd-say", "-O"}, environment(dir_, socket_, {}), listing);
    if (pid < 0 || wait_for(pid, std::chrono::seconds(60)) != 0) return {};
    std::istringstream lines(slurp(listing));
    std::vector<std::string> names;
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line != "OUTPUT MODULES") names.push_back(line);
    return names;
}

std::string SpeechDispatcherServer::module_log(const std::string& name) const {
    return slurp(dir_ + "/log/" + name + ".log");
}

std::vector<std::int16_t> SpeechDispatcherServer::played() const {
    const std::string bytes = slurp(audio_file_);
    // Two bytes make one sample, and an odd byte at the end is left out: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // Nothing played yet: no file, and no buffer to copy into.
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::string SpeechDispatcherServer::logs() const {
    return slurp(dir_ + "/server.out") + slurp(dir_ + "/log/speech-dispatcher.log") +
           slurp(dir_ + "/spd-say.out");
}

SsipConnection::~SsipConnection() {
    if (fd_ >= 0) close(fd_);
}

// Expects an object that is not connected yet, since fd_ is overwritten.
bool SsipConnection::connect_to(const std::string& socket_path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // ">=" leaves room for the terminating null that is copied with the path.
    if (socket_path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        // A negative fd_ means not connected: command then returns an empty reply and the
        // destructor closes nothing.
        fd_ = -1;
        return false;
    }
    return true;
}

// Takes one line, without its CRLF, from pending_. Bytes read past that line stay there for the
// next call. The timeout applies to each wait for data, not to the whole line.
bool SsipConnection::read_line(std::string* line, int timeout_ms) {
    for (;;) {
        const std::size_t end = pending_.find("\r\n");
        if (end != std::string::npos) {
            line->assign(pending_, 0, end);
            pending_.erase(0, end + 2);
            return true;
        }
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) <= 0) return false;
        char block[4096];
        const ssize_t n = read(fd_, block, sizeof block);
        // Zero means the server closed the connection.
        if (n <= 0) return false;
        pending_.append(block, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> SsipConnection::read_reply(int timeout_ms) {
    std::vector<std::string> lines;
    std::string line;
    while (read_line(&line, timeout_ms)) {
        lines.push_back(line);
        // In SSIP a dash after the three-digit code means more lines follow, and a space marks the
        // last one: "250-x" continues and "250 OK" ends. If the end does not come in time, the
        // lines already read are discarded and the result is empty.
        if (line.size() >= 4 && line[3] == ' ') return lines;
    }
    return {};
}

std::vector<std::string> SsipConnection::command(const std::string& line) {
    const std::string text = line + "\r\n";
    // A write that sends only part of the line counts as a failure.
    if (fd_ < 0 || write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    return read_reply(30000);
}

std::vector<std::string> SsipConnection::speak(const std::string& text) {
    const std::vector<std::string> receiving = command("SPEAK");
    // 230 is the server's invitation to send the text. Any other answer is returned as it is, and
    // no text is sent.
    if (receiving.empty() || receiving.back().rfind("230", 0) != 0) return receiving;
    // command adds the final CRLF that completes the closing dot line. The text goes out
    // unescaped, so it must not contain a line that is a single dot.
    return command(text + "\r\n.");
}

// Events have the same shape as replies and share the stream with them, so the reply to a command
// has to be read before this is called.
std::vector<std::string> SsipConnection::next_event() { return read_reply(30000); }

}  // namespace lorvana::test
