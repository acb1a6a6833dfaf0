# Writes a package's copyright file in Debian's machine-readable format
# (cmake -P): the project's zlib licence for every file, and, for the game's
# package, the cell font's licence and the metadata's CC0.
#   -DLICENSE=<LICENSE> -DOUTPUT=<copyright> [-DFONT_LICENSE=<bv-font-LICENSE.txt>]
#   -DDATADIR=<usr/share/games/brevane> -DCONTACT=<name <address>>

# A licence text as the body of a "License:" field: each line indented by a
# space, empty lines written as " .".
function(licence_body file out)
    file(READ ${file} body)
    string(STRIP "${body}" body)
    string(REPLACE "\n" "\n " body "${body}")
    set(body " ${body}\n")
    # Twice, for empty lines that follow one another.
    string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
    string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
    string(REGEX REPLACE " +\n" "\n" body "${body}")
    set(${out} "${body}" PARENT_SCOPE)
endfunction()

licence_body(${LICENSE} zlib)
set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: brevane
Upstream-Contact: ${CONTACT}

Files: *
Copyright: 2026 The brevane developers
License: Zlib
")
if(FONT_LICENSE)
    licence_body(${FONT_LICENSE} font)
    string(APPEND text "
Files: ${DATADIR}/bv-font.ttf ${DATADIR}/bv-font-LICENSE.txt
Copyright: 2003 Bitstream, Inc.
License: Bitstream-Vera
Comment: Brevane Cell Mono, the game's cell font, is DejaVu Sans Mono made over
 for the character cell and renamed; the DejaVu changes are in the public
 domain. bv-font-LICENSE.txt beside the font tells how it was made.

Files: usr/share/metainfo/*
Copyright: 2026 The brevane developers
License: CC0-1.0
")
endif()
string(APPEND text "
License: Zlib
${zlib}")
if(FONT_LICENSE)
    string(APPEND text "
License: Bitstream-Vera
${font}
License: CC0-1.0
 On Debian systems, the complete text of the CC0 1.0 Universal licence can be
 found in /usr/share/common-licenses/CC0-1.0.
")
endif()
file(WRITE ${OUTPUT} "${text}")
