# Where the installed Speech Dispatcher looks for its output modules and
# their configurations, so that sd_lorvana can be installed beside the
# server's own modules. A module found there is loaded by the server with
# no AddModule line; one AddModule line would turn that detection off and
# hide every other module.
#
#   LORVANA_SERVER_MODULE_DIR  the server's module folder: the modulebindir
#                              of its pkg-config file (package
#                              libspeechd-dev), else the folder of the module
#                              the server's package always carries
#                              (sd_dummy); empty when neither is found
#   LORVANA_SERVER_CONF_DIR    the folder of the server's speechd.conf, whose
#                              modules/ folder holds the modules'
#                              configurations; empty when not found
#
# Both are asked again at every configure. The install folders default to
# them (lorvana_module_dir, lorvana_module_conf_dir); LORVANA_MODULE_DIR and
# LORVANA_MODULE_CONF_DIR set them instead, a relative value being taken
# under the install prefix. Where no server is found, the server's own
# layout under the prefix is used (libexec/speech-dispatcher-modules and
# etc/speech-dispatcher/modules), which the server finds only through
# AddModule lines.
include(GNUInstallDirs)

set(LORVANA_MODULE_DIR "" CACHE STRING
    "Folder for sd_lorvana (empty: the server's module folder; relative: under the install prefix)")
set(LORVANA_MODULE_CONF_DIR "" CACHE STRING
    "Folder for lorvana.conf (empty: beside the server's module configurations; relative: under the prefix)")

unset(_lorvana_server_modules)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(_lorvana_server_modules speech-dispatcher modulebindir)
endif()
if(NOT _lorvana_server_modules)
  find_file(_lorvana_server_module sd_dummy
            PATHS ${CMAKE_SYSTEM_PREFIX_PATH}
            PATH_SUFFIXES lib/speech-dispatcher-modules
                          lib/${CMAKE_LIBRARY_ARCHITECTURE}/speech-dispatcher-modules
                          libexec/speech-dispatcher-modules
            NO_DEFAULT_PATH NO_CACHE)
  if(_lorvana_server_module)
    get_filename_component(_lorvana_server_modules "${_lorvana_server_module}" DIRECTORY)
  endif()
endif()
set(LORVANA_SERVER_MODULE_DIR "${_lorvana_server_modules}" CACHE INTERNAL "The server's module folder")

find_file(_lorvana_server_conf speechd.conf
          PATHS ${CMAKE_SYSTEM_PREFIX_PATH}
          PATH_SUFFIXES etc/speech-dispatcher
          NO_DEFAULT_PATH NO_CACHE)
unset(_lorvana_server_conf_dir)
if(_lorvana_server_conf)
  get_filename_component(_lorvana_server_conf_dir "${_lorvana_server_conf}" DIRECTORY)
endif()
set(LORVANA_SERVER_CONF_DIR "${_lorvana_server_conf_dir}" CACHE INTERNAL "The folder of the server's speechd.conf")

if(LORVANA_MODULE_DIR)
  set(lorvana_module_dir "${LORVANA_MODULE_DIR}")
elseif(LORVANA_SERVER_MODULE_DIR)
  set(lorvana_module_dir "${LORVANA_SERVER_MODULE_DIR}")
else()
  set(lorvana_module_dir ${CMAKE_INSTALL_LIBEXECDIR}/speech-dispatcher-modules)
endif()
if(LORVANA_MODULE_CONF_DIR)
  set(lorvana_module_conf_dir "${LORVANA_MODULE_CONF_DIR}")
elseif(LORVANA_SERVER_CONF_DIR)
  set(lorvana_module_conf_dir "${LORVANA_SERVER_CONF_DIR}/modules")
else()
  set(lorvana_module_conf_dir ${CMAKE_INSTALL_SYSCONFDIR}/speech-dispatcher/modules)
endif()
message(STATUS "sd_lorvana installs in ${lorvana_module_dir}, lorvana.conf in ${lorvana_module_conf_dir}")
