// The server's settings as "SET" leaves them, and the handlers of the
// "SET" and "AUDIO" blocks. The speech job reads the record at the start
// of every message.
//
// Threads: main thread only; the record is changed only by "SET".
#pragma once

namespace lorvana {

struct ServerSettings {
    int rate = 0;                // -100..100
    int pitch = 0;               // -100..100
    int volume = 100;            // -100..100
    int punctuation_mode = 1;    // 0 all, 1 none, 2 some, 3 most
    int spelling_mode = 0;       // 0 or 1
    int capital_mode = 0;        // 0 none, 1 spell, 2 icon
};

// The module's one record (process-wide: the protocol writes it, the
// speech job reads it; main thread only).
ServerSettings& server_settings();

// A settings handler: (key, value) without the line feed; 0 accepted,
// nonzero refused.
using SettingHandler = int (*)(const char* key, const char* value);

// "SET": rate, pitch and volume take a decimal integer, clamped to
// -100..100; punctuation_mode "none", "some", "most", "all" (any other
// value is accepted and changes nothing); spelling_mode "on" or else off;
// cap_let_recogn "spell", "icon" or else none. Other keys are accepted and
// change nothing. A number that does not parse whole is refused.
int set_handler(const char* key, const char* value);
// "AUDIO": only audio_output_method=server is accepted: the module always
// sends its audio inside the protocol.
int audio_setting_check(const char* key, const char* value);
// "LOGLEVEL": every line is accepted and changes nothing.
int loglevel_handler(const char* key, const char* value);

// Reads text as a decimal int: leading white space and a sign allowed, no
// character after the number, within the range of int. False when not.
bool parse_decimal_int(const char* text, int& out);

}  // namespace lorvana
