/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say first "spaced"
say A
say "two words"
say 'A is gone'
say second
say B
/* @ END   FILE: MAIN.RXS (processed 17 lines) */
