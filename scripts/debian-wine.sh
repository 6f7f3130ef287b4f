# Where Debian's Wine packages put the programs that the scripts start by
# path rather than through the wine command, which picks a loader by itself.
# Sourced by scripts/windows-target.sh and scripts/wine-run.sh.
debian_wine_programs=/usr/lib/wine
# Wine's 32-bit loader (wine32), and its 64-bit one (wine64).
wine32_loader=$debian_wine_programs/wine
wine64_loader=$debian_wine_programs/wine64
# The wine server of whichever width is installed, the 64-bit one first.
wineserver_program=$debian_wine_programs/wineserver64
[ -x "$wineserver_program" ] || wineserver_program=$debian_wine_programs/wineserver32
