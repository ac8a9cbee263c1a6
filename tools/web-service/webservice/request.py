"""What a handler gets: the parsed request with readers for its values, and the service's
context (model, origins, problem record)."""


class Request:
    def __init__(self, operation, document, raw, headers, peer=""):
        self.operation = operation
        self.peer = peer   # the address the request came from, as this service sees it
        self.document = document
        self.root = document.root
        self.raw = raw
        self.headers = headers

    def text(self, name, default=""):
        """Text of the first element of that name, depth first; the default when absent."""
        node = self.root.find(name)
        return node.text() if node is not None else default

    def int(self, name, default=0):
        text = self.text(name, None)
        try:
            return int(text) if text is not None else default
        except ValueError:
            return default

    def bool(self, name, default=False):
        text = self.text(name, None)
        return default if text is None else text == "true"

    def has(self, name):
        return self.root.find(name) is not None


class Context:
    def __init__(self, service, model):
        self.service = service
        self.model = model

    def session(self, request):
        """The session named by the request's Token (recording its ID as a connection GUID)."""
        return self.model.session(request.text("Token"), request.text("ID"))

    def record_error(self, text):
        self.service.problems.error(text)

    def origin(self, second=False):
        return self.service.origin(second)

    def file_url(self, file_id, second=None):
        return self.service.file_url(file_id, second)
