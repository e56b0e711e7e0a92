// Found first on the include path of every game folder: the game speaks only through platform/voice.
#error "espeak-ng/espeak_ng.h is not for game code: use ISpeech (platform/voice)"
