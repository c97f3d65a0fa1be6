out.cmd: main.rxs \
 lib/old-routines-00.rxs \
 lib/old-routines-01.rxs \
 lib/old-routines-02.rxs \
 lib/old-routines-03.rxs \
 lib/old-routines-04.rxs \
 lib/old-routines-05.rxs \
 lib/old-routines-06.rxs \
 lib/old-routines-07.rxs \
 lib/old-routines-08.rxs \
 lib/old-routines-09.rxs \
 lib/old-routines-10.rxs \
 lib/old-routines-11.rxs \
 lib/old-routines-12.rxs \
 lib/old-routines-13.rxs \
 lib/old-routines-14.rxs \
 lib/old-routines-15.rxs \
 lib/old-routines-16.rxs \
 lib/old-routines-17.rxs \
 lib/old-routines-18.rxs \
 lib/old-routines-19.rxs \
 part.rxs
