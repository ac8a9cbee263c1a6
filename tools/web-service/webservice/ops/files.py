"""Files on the service: InitUpload, CompleteUpload, CancelFileUpload (the chunks themselves go to
the /upload/<id> path) and GetProtectedURL."""
import hashlib

from .. import legacycipher
from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import Bool, Cdata, Group, Int, Shape, Text, envelope

# Codes the service chooses for refused uploads.
CODE_NO_UPLOAD = 5401          # the upload token names no open upload
CODE_UPLOAD_INCOMPLETE = 5402  # CompleteUpload before every byte arrived
CODE_UPLOAD_CORRUPT = 5403     # the whole file's MD5 is not the one announced
CODE_BAD_FILE = 5404           # InitUpload with a size or digest the service cannot take
CODE_NO_FILE = 5405            # GetProtectedURL for a file the service does not hold

_FILE = [Int("FileID"), Text("FileName"), Int("FileTypeID"), Int("ServerID"), Int("AccountID"), Int("Size"),
         Cdata("MD5"), Text("CreateDate")]

INIT_UPLOAD = Shape("InitUpload", 60, envelope("InstalledVersion", "Demo", "ID", "Token", "TitleID") + [
    Int("FileType"), Bool("NewFileOverwrite"), Int("PlayerID"), Group("NCISFile", list(_FILE))])
COMPLETE_UPLOAD = Shape("CompleteUpload", 61, envelope("InstalledVersion", "Demo", "ID", "Token", "TitleID") + [
    Int("FileType"),
    Group("QPLFile", list(_FILE) + [Int("PlayerID"), Text("Desc"), Bool("PublicAccess"), Int("TitleID")]),
    Text("UploadToken")])
CANCEL_FILE_UPLOAD = Shape("CancelFileUpload", 62, envelope("InstalledVersion", "Demo", "ID", "Token") + [
    Text("UploadToken")])
GET_PROTECTED_URL = Shape("GetProtectedURL", 68, envelope("InstalledVersion", "Demo", "ID", "Token", "TitleID") + [
    Text("File")])


def _unsigned(request, name):
    """A 32-bit field that may come in its negative "%ld" form."""
    return request.int(name) & 0xFFFFFFFF


def _upload_by_token(model, token):
    for upload in model.uploads.values():
        if upload.token == token and not upload.cancelled:
            return upload
    return None


@operation(INIT_UPLOAD)
def init_upload(context, request):
    """Opens an upload, or resumes the account's open upload of the same name, size and digest
    (BytesReceived then tells where the chunks go on). The buffer size is the title's
    "UploadBufferSize" when the tests set one, else 102400."""
    session = context.session(request)
    model = context.model
    size = _unsigned(request, "Size")
    md5 = request.text("MD5").upper()
    name = request.text("FileName")
    if len(md5) != 32 or any(c not in "0123456789ABCDEF" for c in md5):
        raise ServiceError(CODE_BAD_FILE, "The file's MD5 %r is not 32 hexadecimal digits." % md5)
    if size > context.service.config.max_request_bytes * 64:
        raise ServiceError(CODE_BAD_FILE, "The file is too large.")
    with model.lock:
        buffer_size = int(model.title_configuration.get("UploadBufferSize") or 102400)
        upload = None
        for candidate in model.uploads.values():
            if (candidate.account_id == session.account.account_id and not candidate.cancelled
                    and candidate.file_id is None and candidate.name == name and candidate.size == size
                    and candidate.md5 == md5):
                upload = candidate
        if upload is None:
            upload = model.open_upload(name, size, md5, buffer_size, session.account.account_id)
        upload.file_type = request.int("FileTypeID")
        received = len(upload.data)
    return Reply([("UploadURL", context.service.upload_url(upload)), ("UploadToken", upload.token),
                  ("BufferSize", upload.buffer_size), ("BytesReceived", received)])


@operation(COMPLETE_UPLOAD)
def complete_upload(context, request):
    """Checks that every byte arrived and that they are the file announced, then keeps the file."""
    session = context.session(request)
    model = context.model
    with model.lock:
        upload = _upload_by_token(model, request.text("UploadToken"))
        if upload is None or upload.account_id != session.account.account_id:
            raise ServiceError(CODE_NO_UPLOAD, "No open upload has that token.")
        if len(upload.data) != upload.size:
            raise ServiceError(CODE_UPLOAD_INCOMPLETE, "Received %d of %d bytes." % (len(upload.data), upload.size))
        digest = hashlib.md5(upload.data).hexdigest().upper()
        if digest != upload.md5 or request.text("MD5").upper() != upload.md5:
            context.record_error("CompleteUpload: the file's MD5 is %s, %s was announced" % (digest, upload.md5))
            raise ServiceError(CODE_UPLOAD_CORRUPT, "The file's MD5 does not match.")
        file_id = model.complete_upload(upload)
        model.files[file_id].update({"type": request.int("FileTypeID"), "desc": request.text("Desc"),
                                     "public": request.bool("PublicAccess"),
                                     "account_id": session.account.account_id})
    return Reply([("FileID", file_id), ("DownloadURL", context.file_url(file_id))])


@operation(CANCEL_FILE_UPLOAD)
def cancel_file_upload(context, request):
    context.session(request)
    model = context.model
    with model.lock:
        upload = _upload_by_token(model, request.text("UploadToken"))
        if upload is None:
            raise ServiceError(CODE_NO_UPLOAD, "No open upload has that token.")
        upload.cancelled = True
    return Reply([])


@operation(GET_PROTECTED_URL)
def get_protected_url(context, request):
    """The address of a file the service holds, by its name, enciphered with the service's key."""
    context.session(request)
    model = context.model
    name = request.text("File")
    with model.lock:
        found = [file_id for file_id, f in model.files.items() if f.get("name") == name]
    if not found:
        raise ServiceError(CODE_NO_FILE, "No file is named %s." % name)
    url = context.file_url(found[-1])
    try:
        enciphered = legacycipher.encipher(url, context.service.cipher_key, context.service.cipher_iv)
    except legacycipher.CipherError as e:
        context.record_error("GetProtectedURL: %s" % e)
        raise ServiceError(-1, "The address cannot be enciphered.") from None
    return Reply([("URL", enciphered)])
