# Headless: no display, GPU or audio device. Every build holds it; its
# header is public, since a game's tests drive the game through it.
brevane_add_platform(NAME headless REGISTER registerHeadlessPlatform PUBLIC_HEADERS)
