#include "rules/program/engine_config_text.h"

namespace lorvana {

// Line for line as given; each line is a literal of its own, so that no "\0"
// runs into the digits of the next line. The array's own terminator is the
// text's final NUL.
const char kEngineConfigText[] =
    "[LanguageIndependent]\0"
    "Desc_Filter0=Orlen SSML Filter\0"
    "Path_Filter0=zpissml.dll\0"
    "Path_Cat31=zpictts.dll\0"
    // "\r" is a carriage return (0x0D); nothing reads the key.
    "LogPath=\release\0"
    "LogLevel=4\0"
    "\n\n\n\n"
    "[7.0]\0"
    "Path=zpiptbr.syn\0"
    "Version=6.1\0"
    "Voice1=0 50 65 30 0 0 50 92\0"
    "Voice2=1 50 81 30 0 50 50 100\0"
    "Voice3=1 22 93 35 0 0 50 90\0"
    "Voice4=0 86 56 47 0 0 50 93\0"
    "Voice5=0 50 69 34 0 0 70 92\0"
    "Voice6=1 56 89 35 0 40 70 95\0"
    "Voice7=1 45 68 30 3 40 50 90\0"
    "Voice8=0 30 61 44 18 20 50 90\0"
    "Phoneme0=69 0 0 0 0 0 0 50 100 128 75 130 175 0 125\0"
    "Phoneme1=78 0 0 0 0 0 0 50 100 128 75 130 130 0 0\0"
    "Phoneme2=82 0 0 0 0 0 0 50 100 128 75 130 130 0 0\0"
    "Phoneme3=83 0 0 0 0 0 0 75 125 128 100 130 130 0 200\0"
    "Phoneme4=87 0 0 0 0 0 0 25 0 130 90 60 60 0 255\0"
    "Phoneme5=89 0 0 0 0 0 0 25 150 128 50 130 130 0 255\0"
    "Phoneme6=90 0 0 0 0 0 0 75 125 128 100 130 130 0 200\0"
    "Phoneme7=97 0 0 0 0 0 0 100 125 128 200 150 130 150 150\0"
    "Phoneme8=98 0 0 0 0 0 0 0 100 128 0 0 0 0 200\0"
    "Phoneme9=99 0 0 0 0 0 0 25 0 130 150 60 60 0 255\0"
    "Phoneme10=100 0 0 0 0 0 0 75 150 128 50 130 130 255 0\0"
    "Phoneme11=101 0 0 0 0 0 0 50 100 128 75 130 175 0 255\0"
    "Phoneme12=102 0 0 0 0 0 0 10 100 128 25 130 0 0 200\0"
    "Phoneme13=103 0 0 0 0 0 0 50 100 128 75 130 130 0 0\0"
    "Phoneme14=105 0 0 0 0 0 0 25 150 128 50 130 130 0 255\0"
    "Phoneme15=107 0 0 0 0 0 0 50 100 128 75 130 130 0 0\0"
    "Phoneme16=108 0 0 0 0 0 0 75 150 128 50 130 130 255 0\0"
    "Phoneme17=109 0 0 0 0 0 0 0 100 128 0 0 0 0 200\0"
    "Phoneme18=110 0 0 0 0 0 0 75 150 128 50 130 130 255 0\0"
    "Phoneme19=111 0 0 0 0 0 0 25 0 130 130 60 60 0 255\0"
    "Phoneme20=112 0 0 0 0 0 0 0 100 128 0 0 0 0 200\0"
    "Phoneme21=114 0 0 0 0 0 0 75 150 128 50 130 130 255 0\0"
    "Phoneme22=115 0 0 0 0 0 0 50 100 128 75 130 130 150 0\0"
    "Phoneme23=116 0 0 0 0 0 0 75 150 128 50 130 130 255 0\0"
    "Phoneme24=117 0 0 0 0 0 0 25 0 130 90 60 60 0 255\0"
    "Phoneme25=118 0 0 0 0 0 0 10 100 128 25 130 0 0 200\0"
    "Phoneme26=119 0 0 0 0 0 0 25 0 130 90 60 60 0 255\0"
    "Phoneme27=121 0 0 0 0 0 0 25 150 128 50 130 130 0 255\0"
    "Phoneme28=122 0 0 0 0 0 0 50 100 128 75 130 130 150 0\0"
    "Phoneme29=164 0 0 0 0 0 0 0 170 128 0 0 0 0 0\0"
    "Phoneme30=108 121 0 0 0 0 0 25 150 128 50 130 130 0 255\0"
    "Phoneme31=97 126 0 0 0 0 0 100 125 128 200 150 130 150 150\0"
    "Phoneme32=101 126 0 0 0 0 0 50 100 128 75 130 175 0 255\0"
    "Phoneme33=105 126 0 0 0 0 0 25 150 128 50 130 130 0 255\0"
    "Phoneme34=111 126 0 0 0 0 0 25 0 130 130 60 60 0 255\0"
    "Phoneme35=117 126 0 0 0 0 0 25 0 130 90 60 60 0 255\0"
    "\xFF";

// The length counts up to the final 0xFF; the NUL after it is not counted.
const std::size_t kEngineConfigTextSize = sizeof kEngineConfigText - 1;

}  // namespace lorvana
