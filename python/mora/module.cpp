// The Python module mora: meshes, segment files, the measures of
// regionScore, the statistics of regionStats and the transfer of regionTidy
// on numpy arrays, computed by the library the programs use. Each function
// is defined in a bind_<function>.cpp of its own.
#include "Binding.h"

#include <mora/Parallel.h>
#include <mora/Version.h>

PYBIND11_MODULE(mora, module)
{
  using namespace mora::python;
  module.doc() = "Per-face segmentations of triangle meshes: the measures, statistics and transfer of MORA.";
  // The version of the programs built with it, as `regionScore --version`
  // prints it.
  module.attr("__version__") = mora::MoraVersion();

  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const FileFailure &failure) {
      py::object error = py::module_::import("builtins").attr("OSError")(
          failure.error, FileSystemText(failure.message), FileSystemText(failure.path));
      PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
    } catch (const InputFailure &failure) {
      PyErr_SetObject(PyExc_ValueError, FileSystemText(failure.message).ptr());
    }
  });
  DefineBindings(module);
  if (const char *setting = mora::UnusableThreadSetting())
    if (PyErr_WarnEx(PyExc_UserWarning, mora::UnusableThreadSettingWarning(setting).c_str(), 1) < 0)
      throw py::error_already_set();
}
