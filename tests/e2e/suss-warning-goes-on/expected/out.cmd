/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
a = 1; b = 2
if (a = 1 && b = 2) then say "and"
if a != b then say "differ"
x = a && b != c
say "text with != inside a literal, and a long tail that goes well past sixty characters"
say "end"
/* @ END   FILE: MAIN.RXS (processed 7 lines) */
