out.cmd: main.rxs lib/../x.rxs lib/y.rxs
lib/../x.rxs:
lib/y.rxs:
