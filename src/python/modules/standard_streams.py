# Python writes straight to the process's own standard output and error, unbuffered. The descriptors are
# wrapped, never owned: closing these objects must not close descriptor 1 or 2 under the engine.
import io
import sys


def _vrn_stream(fd):
    return io.TextIOWrapper(io.FileIO(fd, 'w', closefd=False), encoding='utf-8',
                            errors='backslashreplace', write_through=True)


sys.stdout = sys.__stdout__ = _vrn_stream(1)
sys.stderr = sys.__stderr__ = _vrn_stream(2)
del _vrn_stream
