// Found first on the include path of every game folder: the game reaches SQLite, curl, SDL, cpp-httplib
// and the terminal only through the interfaces of platform/.
#error "SDL_mixer.h is not for game code: use the platform/ interface that wraps it"
