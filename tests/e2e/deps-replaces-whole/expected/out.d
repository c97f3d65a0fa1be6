out.cmd: main.rxs part.rxs
part.rxs:
