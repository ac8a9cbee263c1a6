"""The operations the service answers: each is a request shape and a handler, registered with
the @operation decorator by the modules of webservice.ops."""
import importlib
import pkgutil


class Operation:
    def __init__(self, shape, handler):
        self.shape = shape
        self.handler = handler


_BY_NAME = {}


def operation(shape):
    """Registers the decorated handler(context, request) -> Reply for the shape's operation."""
    def register(handler):
        if shape.operation in _BY_NAME:
            raise ValueError("operation %s registered twice" % shape.operation)
        _BY_NAME[shape.operation] = Operation(shape, handler)
        return handler
    return register


def unregister(name):
    _BY_NAME.pop(name, None)


def find_by_root(root_name):
    """The operation whose request root is exactly this name, else None."""
    if root_name.startswith("QPL") and root_name.rstrip(" ").endswith("Request"):
        found = _BY_NAME.get(root_name[3:].rstrip(" ")[:-len("Request")])
        if found and found.shape.request_root.rstrip(" ") == root_name.rstrip(" "):
            return found
    return None


def find(name):
    return _BY_NAME.get(name)


def names():
    return sorted(_BY_NAME)


def load_all():
    """Imports every module of webservice.ops, which registers its operations."""
    from . import ops
    for info in pkgutil.iter_modules(ops.__path__):
        importlib.import_module("%s.%s" % (ops.__name__, info.name))
