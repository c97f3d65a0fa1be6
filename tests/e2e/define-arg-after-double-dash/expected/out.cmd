/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : -DMAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: -DMAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say 1
/* @ END   FILE: -DMAIN.RXS (processed 1 lines) */
