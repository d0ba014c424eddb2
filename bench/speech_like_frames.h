// A speech-like frame script shared by the benchmarks: syllables of about
// 200 ms whose pitch, formants and sources move every frame (5 ms frames).
#pragma once

#include <vector>

#include "synth/klatt_frame.h"

namespace lorvana::bench {

// Syllables of about 200 ms: a voiced vowel whose pitch and formants glide
// every frame, a fricative or a nasal between them.
inline std::vector<KlattFrame> speech_like(int count) {
    namespace kp = klatt_param;
    std::vector<KlattFrame> frames;
    KlattFrame f = kKlattDefaultFrame;
    f[kp::oq] = 50;
    f[kp::tl] = 6;
    f[kp::fl] = 20;
    for (int i = 0; i < count; ++i) {
        const int s = i % 40;
        f[kp::f0] = 1000 + 300 * (i % 97) / 97 + 4 * s;
        f[kp::f1] = 300 + 12 * s;
        f[kp::f2] = 1000 + 25 * s;
        f[kp::f3] = 2400 + 5 * s;
        f[kp::b1] = 60 + s;
        f[kp::b2] = 90 + s;
        if (s < 28) {  // vowel
            f[kp::av] = 50 + s % 7;
            f[kp::ah] = s < 3 ? 40 : 0;
            f[kp::af] = 0;
            f[kp::ab] = 0;
            f[kp::a4f] = f[kp::a5f] = 0;
            f[kp::fnp] = f[kp::fnz] = 250;
        } else if (s < 34) {  // fricative
            f[kp::av] = s < 30 ? 30 : 0;
            f[kp::af] = 55 + s % 3;
            f[kp::ab] = 25;
            f[kp::a4f] = 50;
            f[kp::a5f] = 55;
        } else {  // nasal
            f[kp::av] = 52;
            f[kp::af] = 0;
            f[kp::ab] = 0;
            f[kp::a4f] = f[kp::a5f] = 0;
            f[kp::fnp] = 270 + s;
            f[kp::fnz] = 450 - s;
        }
        frames.push_back(f);
    }
    return frames;
}

}  // namespace lorvana::bench
