/* Adds to ld's own layout of tezmo.exe, after the last section Windows loads, the section that
 * names its debugging information's file: GNU's debuglink, the file's name and its CRC-32. ld
 * drops a section it reads as .gnu_debuglink when it strips, so the link takes it under another
 * name and writes it under that one, aligned and not loaded as ld places debugging sections. */
SECTIONS
{
  .gnu_debuglink BLOCK(__section_alignment__) (NOLOAD) : { KEEP (*(.tezmo_debuglink)) }
}
INSERT AFTER .reloc;
