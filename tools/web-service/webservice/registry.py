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


# Extensions: modules outside webservice.ops that answer paths of their own (not service
# operations) and control operations, and may start listeners beside the service at its start.
_PATH_HANDLERS = []      # (predicate(path) -> bool, handler(http_handler, path))
_CONTROLS = {}
_STARTERS = []


def path_handler(predicate):
    def register(handler):
        _PATH_HANDLERS.append((predicate, handler))
        return handler
    return register


def control(name):
    def register(handler):
        _CONTROLS[name] = handler
        return handler
    return register


def on_start(starter):
    _STARTERS.append(starter)
    return starter


def find_path_handler(path):
    for predicate, handler in _PATH_HANDLERS:
        if predicate(path):
            return handler
    return None


def find_control(name):
    return _CONTROLS.get(name)


def control_names():
    return sorted(_CONTROLS)


def start_extensions(service):
    from . import socialnet  # noqa: F401 - registers its paths, controls and listener
    for starter in _STARTERS:
        starter(service)
