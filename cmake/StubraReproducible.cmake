# Two builds of one commit give the same programs, byte for byte, whenever
# and wherever they are built (scripts/check-reproducible.sh shows it).
#
# GNU ld writes the time of the link into a Windows image's header unless
# told not to; the field then holds 0.
if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
endif()
