/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ FILE>: MAIN.RXS, LINE: 3 */
/* @ START FILE: DEBUG.RXS (Sun Sep 09 2001 01:46:40AM) */
say 'tracing on'
/* @ END   FILE: DEBUG.RXS (processed 1 lines) */
/* @ FILE<: MAIN.RXS, LINE: 3 */
say 'debug build, level' 2
say 'done'
/* @ END   FILE: MAIN.RXS (processed 11 lines) */
