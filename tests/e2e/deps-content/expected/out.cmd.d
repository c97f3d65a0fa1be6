out.cmd: src/main.rxs lib2/util.rxs \
 inc/report-formatting-routines-with-a-long-name.rxs inc/deeper.rxs
lib2/util.rxs:
inc/report-formatting-routines-with-a-long-name.rxs:
inc/deeper.rxs:
